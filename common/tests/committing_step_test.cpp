/*
 * Checks what CommittingStep returns and which messages it shows when a step finishes, fails, or
 * loses the connection while committing. The first test feeds it lambdas that return or throw,
 * with no database; the second runs a real UnitOfWork whose COMMIT is made to fail. In both,
 * ScriptedMessages records what the user would see.
 */
#include "common/ui/committing_step.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kOwnFailure = QStringLiteral("数据有错,登记失败,请重新登记!");
const QString kUnknown = CommitOutcomeUnknown::kMessage;

} // namespace

TEST(CommittingStep, SaysHowAStepEnded)
{
    struct Case {
        const char *name;
        QString failedText;
        std::function<void()> step;
        CommitEnd end;
        QStringList shown;
    };
    // An empty failedText lets the error's own text through; a lost COMMIT shows kUnknown plus the
    // detail, whatever failedText says.
    const std::vector<Case> cases = {
        {"done", kOwnFailure, [] {}, CommitEnd::Done, {}},
        {"a failure: the form's own text", kOwnFailure, [] { throw DbError("SQL 执行失败"); }, CommitEnd::Failed,
         {kOwnFailure}},
        {"a failure of a form without its own text", {}, [] { throw DbError("SQL 执行失败"); }, CommitEnd::Failed,
         {"SQL 执行失败"}},
        {"the connection lost at COMMIT: never the failure text", kOwnFailure,
         [] { throw CommitOutcomeUnknown("57P01"); }, CommitEnd::OutcomeUnknown, {kUnknown + "57P01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        EXPECT_EQ(CommittingStep(messages, c.failedText, c.step), c.end);
        EXPECT_EQ(messages.shown, c.shown);
    }
}

// The test tool ends the connection at the COMMIT itself: the step gets past
// every statement, the server rolls back, and the desk cannot tell.
TEST(CommittingStep, AConnectionLostAtCommitIsShownAsAnOutcomeUnknown)
{
    TestDatabase db;
    // The loss has to be arranged before the step opens its unit of work.
    if (!LoseConnectionAtCommit(db, "dljl"))
        GTEST_SKIP() << "a server connection only";
    ScriptedMessages messages;
    const CommitEnd end = CommittingStep(messages, kOwnFailure, [&] {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        work.commit();
    });
    EXPECT_EQ(end, CommitEnd::OutcomeUnknown);
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    // The count uses the step's own session, so that session must answer queries again after the
    // loss.
    EXPECT_EQ(CountLoginRows(db.session()), 0);
}
