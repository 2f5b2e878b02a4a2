/*
 * Tests the reissue of guest cards, the lookup of occupied stays and the extension of a stay,
 * against a test database and a fake card encoder. The card tests check a guest in, let the stay
 * or room change, hand the stay to ReissueGuestCard and compare the encoder's log file and the
 * rows of bkjl. The extension tests look at krrzk and rzjl, whose rows for one stay ExtendStay
 * must move together. Table-driven tests that write rebuild the database for each case; the
 * encoder's log and its environment variables outlive a database and are reset apart from it.
 */
#include "frontdesk/inhouse/card_reissue.h"

#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

const QString kDesk = RoomHolder("WS01", "TForm5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
// The operator's name is nine characters long on purpose: the log keeps eight, so the cut shows in
// the expected row.
const CashStamp kStamp{"2026-3-7", "10:15:00", "补刷操作员甲乙丙丁"};
// The order here fixes the text of a log row: logRows selects and joins the columns in this order,
// and the expected strings are written to match.
const QStringList kLogColumns = {"业务单编号",   "房间号",     "补刷卡原因", "补刷卡日期", "补刷卡时间",
                                 "补刷卡操作员", "卡起始日期", "卡起始时间", "卡失效日期", "卡失效时间",
                                 "刷卡结果"};

class CardReissue : public ::testing::Test {
public:
    void SetUp() override { freshDatabase(); }

    void freshDatabase()
    {
        // The old database is destroyed before the next is created. The assignment alone would
        // build the new one first, and the two would exist side by side for a moment.
        db.reset();
        db = std::make_unique<TestDatabase>();
        // Each room has its own card parameter, P101 to P103, so the end of a card's text shows
        // which room it was written for.
        for (int n = 101; n <= 103; ++n)
            AddRow(db->session(), "kfztk",
                   {{"客房号", QString::number(n)}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean},
                    {"房间单价", "120"}, {"钟点房价", "40"}, {"刷卡参数", QStringLiteral("P%1").arg(n)}});
    }

    // A daily stay of two days in `room`, started on 2026-3-5 at `time`.
    qint64 checkIn(const QString &room, const QString &time)
    {
        CheckInInput in;
        in.name = "王五";
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(500);
        in.rooms.push_back({room, "标准间", Amount::fromInt(150), false, 2});
        // The hold is taken under kDesk, the same holder that ConfirmCheckIn is given below. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value, so a
        // failed hold still goes on to the check-in.
        EXPECT_TRUE(HoldRoom(db->session(), room, kDesk, kLease));
        const CheckInResult result = ConfirmCheckIn(db->session(), in, kDesk, {"2026-3-5", time, "前台甲"});
        EXPECT_TRUE(result.confirmed) << result.message.toStdString();
        return result.order;
    }

    // A workstation's settings, with or without a card writer.
    std::unique_ptr<LocalSettings> settings(bool cardWriter)
    {
        LocalSettingsRow row;
        row.serverName = "(local)";
        row.databaseName = "hotel";
        row.hasCardWriter = cardWriter ? 1 : 0;
        const QString path = dir.filePath(cardWriter ? "with.mdb" : "without.mdb");
        // The directory lasts for the whole test and the cases share the two file names, so a file
        // left by an earlier case has to go before the next is created.
        QFile::remove(path);
        LocalSettings::create(path, row);
        return std::make_unique<LocalSettings>(path);
    }

    // Every call the fake encoder got since the log was last cleared.
    QList<QByteArray> encoderCalls()
    {
        QFile log(dir.filePath("encoder.log"));
        // No log file means that the encoder was never called, so the callers can test for an
        // empty list.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // The trim drops the final line break, which would otherwise add an empty entry after the
        // split and make one call look like two.
        return log.readAll().trimmed().split('\n');
    }

    QStringList logRows()
    {
        QStringList quoted;
        for (const QString &c : kLogColumns)
            quoted << QString("\"%1\"").arg(c);
        QSqlQuery q = db->session().exec(QString("SELECT %1 FROM bkjl ORDER BY \"ID\"").arg(quoted.join(", ")));
        QStringList rows;
        // A NULL column becomes empty text but keeps its separator. Four unset validity columns
        // therefore read as "|||" in the expected rows.
        while (db->session().next(q)) {
            QStringList values;
            for (int i = 0; i < kLogColumns.size(); ++i)
                values << q.value(i).toString();
            rows << values.join('|');
        }
        return rows;
    }

    int plannedStay(const QString &table, qint64 order)
    {
        return db->session()
            .scalar(QString("SELECT \"预住时间\" FROM %1 WHERE \"业务单编号\" = ?").arg(table), {order})
            .toInt();
    }

    QTemporaryDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TestDatabase> db;
};

// The card's end is worked out from the stay as extended: 2 days at check-in plus 3 more make 5,
// so a start on 3-5 at 9:05:07 ends on 3-10 at 12:00. A start at 5:30:00, before six, counts
// towards the day before and ends on 3-9. A failed attempt must leave its row in bkjl too.
TEST_F(CardReissue, ExtendedStayCardsCarryTheLongerValidityAndEveryAttemptIsLogged)
{
    struct Case {
        const char *name;
        QString startTime;
        bool cardWriter;
        const char *encoderResults;
        QString encoderPath;      // empty: the fake encoder
        bool written;
        QByteArray cardWindow;    // in the card text; empty: no card sent
        QString logValidity;      // 卡起始日期 .. 卡失效时间
        QString resultText;       // empty: the message must contain `resultContains`
        QString resultContains;
    };
    const QString failure = CardErrorText(49);
    // In the card text the start and the end run together as month-day-year-hour:minute, without
    // seconds: "03-05-26-09:05" and then "03-10-26-12:00". The log keeps the unpadded dates and
    // the seconds. Without a card writer the validity stays empty in the log, while an encoder
    // that cannot be loaded still leaves the full validity there, though no call reaches it.
    const Case cases[] = {
        {"start after six", "9:05:07", true, "0", {}, true, "03-05-26-09:0503-10-26-12:00",
         "2026-3-5|9:05:07|2026-3-10|12:00:00", kCardIssued, {}},
        {"start before six", "5:30:00", true, "0", {}, true, "03-05-26-05:3003-09-26-12:00",
         "2026-3-5|5:30:00|2026-3-9|12:00:00", kCardIssued, {}},
        {"no card writer", "9:05:07", false, "0", {}, false, {}, "|||", {}, {}},
        {"encoder reports no card", "9:05:07", true, "1", {}, false, "03-05-26-09:0503-10-26-12:00",
         "2026-3-5|9:05:07|2026-3-10|12:00:00", failure, {}},
        {"encoder cannot be loaded", "9:05:07", true, "0", dir.filePath("no-such-encoder"), false, {},
         "2026-3-5|9:05:07|2026-3-10|12:00:00", {}, "无法加载"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        QFile::remove(dir.filePath("encoder.log"));
        // The environment carries the log path and the scripted answer to the fake encoder. Both
        // are set anew for each case, before the machine is created, because the process keeps
        // them from one case to the next.
        qputenv("FAKE_ENCODER_LOG", QFile::encodeName(dir.filePath("encoder.log")));
        qputenv("FAKE_ENCODER_RESULTS", c.encoderResults);
        messages = {};
        const qint64 order = checkIn("102", c.startTime);
        EXPECT_EQ(ExtendStay(db->session(), order, "102", 3).plannedStay, 5);

        // The stay is read after the extension, so it already carries 5 days. The next test covers
        // a stay that changes after it was read.
        const std::optional<OccupiedStay> stay = OccupiedStayOf(db->session(), "102");
        ASSERT_TRUE(stay);
        EXPECT_EQ(stay->plannedStay, 5);
        const auto local = settings(c.cardWriter);
        TRWMachine machine(c.encoderPath.isEmpty() ? QStringLiteral(FAKE_ENCODER_PATH) : c.encoderPath);
        const CardReissueResult result = ReissueGuestCard(db->session(), *local, machine, messages, *stay,
                                                          CardReissueReasons().at(2), kStamp);

        EXPECT_EQ(result.cardWritten, c.written);
        // Written without the question.
        EXPECT_TRUE(messages.asked.isEmpty());
        const QList<QByteArray> calls = encoderCalls();
        // An empty window stands for no call at all, which differs from a call that the encoder
        // answers with an error: there the text was sent and must still be correct.
        if (c.cardWindow.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
        } else {
            // This one is an ASSERT because the next lines index calls[0].
            ASSERT_EQ(calls.size(), 1);
            EXPECT_TRUE(calls[0].contains(c.cardWindow)) << calls[0].constData();
            EXPECT_TRUE(calls[0].endsWith("P102000")) << calls[0].constData();
        }
        // The exact wording is compared except when the encoder cannot be loaded, where only a
        // part is known beforehand. The log row below is built from the returned text itself, so
        // the operator's message and the last column of bkjl must agree in each case.
        if (c.resultContains.isEmpty())
            EXPECT_EQ(result.encoderText, c.resultText);
        else
            EXPECT_TRUE(result.encoderText.contains(c.resultContains)) << result.encoderText.toStdString();
        // The operator as records store it: its first eight characters.
        EXPECT_EQ(logRows(), QStringList({QString("%1|102|客人续住房间补刷卡|2026-3-7|10:15:00|补刷操作员甲乙丙|%2|%3")
                                              .arg(order)
                                              .arg(c.logValidity, result.encoderText)}));
    }
}

// ReissueGuestCard gets a stay that was listed earlier and must go by what the database holds now.
// A changed length or card parameter goes onto the card; a stay that is no longer in that room is
// refused with a DbError, with neither a call to the encoder nor a row in bkjl.
TEST_F(CardReissue, CardFollowsWhatAnotherDeskDidSinceTheStayWasListed)
{
    struct Case {
        const char *name;
        std::function<void(DbSession &, qint64 order)> otherDesk;
        QByteArray cardWindow;    // empty: refused, nothing written
        QByteArray cardParameter;
        QString endDate;          // 卡失效日期 in the log
    };
    // The unchanged stay of 2 days ends on 3-7; extended by 3 it ends on 3-10. Checkout and room
    // change are reduced to what they do to the krrzk row: it is gone, or it names room 103
    // instead of 102.
    const std::vector<Case> cases = {
        {"nothing changed", [](DbSession &, qint64) {}, "03-05-26-09:0503-07-26-12:00", "P102000", "2026-3-7"},
        {"extended", [](DbSession &other, qint64 order) { ExtendStay(other, order, "102", 3); },
         "03-05-26-09:0503-10-26-12:00", "P102000", "2026-3-10"},
        {"card parameter changed",
         [](DbSession &other, qint64) {
             other.exec("UPDATE kfztk SET \"刷卡参数\" = 'Q102' WHERE \"客房号\" = '102'");
         },
         "03-05-26-09:0503-07-26-12:00", "Q102000", "2026-3-7"},
        {"checked out",
         [](DbSession &other, qint64 order) {
             other.exec("DELETE FROM krrzk WHERE \"业务单编号\" = ?", {order});
         },
         {}, {}, {}},
        {"moved to another room",
         [](DbSession &other, qint64 order) {
             other.exec("UPDATE krrzk SET \"所开房间号\" = '103' WHERE \"业务单编号\" = ?", {order});
         },
         {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        QFile::remove(dir.filePath("encoder.log"));
        qputenv("FAKE_ENCODER_LOG", QFile::encodeName(dir.filePath("encoder.log")));
        // The test before may have left a scripted result in the process environment, and these
        // cases need the fake encoder's plain answer.
        qunsetenv("FAKE_ENCODER_RESULTS");
        const qint64 order = checkIn("102", "9:05:07");
        // The order of these steps is the point of the test: the stay is listed first, and only
        // then does another session change the rows, so `listed` is out of date when it is passed
        // on.
        const std::optional<OccupiedStay> listed = OccupiedStayOf(db->session(), "102");
        ASSERT_TRUE(listed);
        c.otherDesk(*db->openSession(), order);

        const auto local = settings(true);
        TRWMachine machine(QStringLiteral(FAKE_ENCODER_PATH));
        if (c.cardWindow.isEmpty()) {
            try {
                ReissueGuestCard(db->session(), *local, machine, messages, *listed, CardReissueReasons().at(1), kStamp);
                // Reaching this line means that nothing was thrown. It records a failure without
                // ending the test, so the checks below still tell whether a card or a log row was
                // written.
                ADD_FAILURE() << "the card was not refused";
            } catch (const DbError &e) {
                EXPECT_EQ(e.text(), "房间 102 已不在住");
            }
            EXPECT_TRUE(encoderCalls().isEmpty());
            EXPECT_TRUE(logRows().isEmpty());
            continue;
        }
        const CardReissueResult result = ReissueGuestCard(db->session(), *local, machine, messages, *listed,
                                                          CardReissueReasons().at(1), kStamp);
        EXPECT_TRUE(result.cardWritten);
        const QList<QByteArray> calls = encoderCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_TRUE(calls[0].contains(c.cardWindow)) << calls[0].constData();
        EXPECT_TRUE(calls[0].endsWith(c.cardParameter)) << calls[0].constData();
        const QStringList rows = logRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].startsWith(QString("%1|102|").arg(order))) << rows[0].toStdString();
        // The separators at both ends make whole columns match, so a longer date or time cannot
        // pass for the expected one.
        EXPECT_TRUE(rows[0].contains("|2026-3-5|9:05:07|" + c.endDate + "|12:00:00|")) << rows[0].toStdString();
    }
}

// Date and time come back as they were passed at check-in, without added zeros. Room 103 exists
// but has no guest, and gives an empty result instead of an error.
TEST_F(CardReissue, OccupiedStayOfReadsTheRoomsInHouseRow)
{
    const qint64 order = checkIn("101", "9:05:07");
    const std::optional<OccupiedStay> stay = OccupiedStayOf(db->session(), "101");
    ASSERT_TRUE(stay);
    EXPECT_EQ(stay->order, order);
    EXPECT_EQ(stay->room, "101");
    EXPECT_EQ(stay->startDate, "2026-3-5");
    EXPECT_EQ(stay->startTime, "9:05:07");
    EXPECT_EQ(stay->billingMode, StayValue::kDaily);
    EXPECT_EQ(stay->plannedStay, 2);
    EXPECT_FALSE(OccupiedStayOf(db->session(), "103"));
}

// Room 102 is checked in first so that room order differs from check-in order. With the rooms also
// asked for backwards, the result {101, 102} can come only from sorting by room. An empty list of
// rooms must give no stays, not all of them.
TEST_F(CardReissue, OccupiedStaysOfReadsOnlyTheGivenRoomsInRoomOrder)
{
    const qint64 order102 = checkIn("102", "8:00:00");
    const qint64 order101 = checkIn("101", "9:05:07");
    struct Case {
        const char *name;
        QStringList rooms;
        QList<qint64> orders;
    };
    const Case cases[] = {
        {"both, listed backwards", {"102", "101"}, {order101, order102}},
        {"one of them and an empty room", {"103", "102"}, {order102}},
        {"only an empty room", {"103"}, {}},
        {"no room", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> orders;
        for (const OccupiedStay &stay : OccupiedStaysOf(db->session(), c.rooms)) {
            orders << stay.order;
            EXPECT_EQ(stay.plannedStay, 2);
            EXPECT_EQ(stay.billingMode, StayValue::kDaily);
        }
        EXPECT_EQ(orders, c.orders);
    }
}

// A refusal names the field; a failure throws. Either way neither row moves.
TEST_F(CardReissue, ExtensionLeavesARowAnEarlierVersionLeftOpenAlone)
{
    // The row of the check-in stands for one an earlier version left open;
    // the stay in the house now began at 12:00 and has a later row.
    const qint64 order = checkIn("101", "9:05:07");
    DbSession &s = db->session();
    // No condition is needed, since the fresh database holds only this one stay. From here the
    // krrzk row starts at 12:00:00 while its first rzjl row still says 9:05:07, so the start time
    // is what tells the two history rows apart.
    s.exec("UPDATE krrzk SET \"开房时间\" = '12:00:00'");
    AddRow(s, "rzjl", {{"业务单编号", order}, {"所开房间号", "101"}, {"开房日期", "2026-3-5"},
                       {"开房时间", "12:00:00"}, {"预住时间", 2}});

    // The in-house row goes from 2 to 5 days. Order and room fit both history rows, so a match on
    // these alone would lengthen the older one as well.
    EXPECT_EQ(ExtendStay(s, order, "101", 3).plannedStay, 5);

    QSqlQuery q = s.exec("SELECT \"开房时间\", \"预住时间\" FROM rzjl ORDER BY \"ID\"");
    QStringList rows;
    while (s.next(q))
        rows << q.value(0).toString() + " " + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({"9:05:07 2", "12:00:00 5"}));
}

// Bad input comes back as a refusal text, while a failing update or a room without a stay throws.
// After either, krrzk and rzjl must read exactly as before; after a success both hold the new
// length and the other guest's stay keeps its 2 days.
TEST_F(CardReissue, ExtensionMovesBothRowsTogetherOrNeither)
{
    struct Case {
        const char *name;
        int more;
        QString failOn;           // table whose update is made to fail
        QString room;             // the stay to extend; empty: the checked-in room
        bool extends;
        QString refusal = {};     // when it does not extend: refused, not thrown
    };
    // The limits follow from the 2 days already planned: 9997 more makes 9999 and is accepted,
    // 9998 more makes 10000 and is refused for the planned stay. 10000 is too large as an
    // extension by itself and gets the other message. Each table is made to fail in turn, so the
    // rollback is tested whichever row is written first.
    const Case cases[] = {
        {"by one", 1, {}, {}, true},
        {"by ten", 10, {}, {}, true},
        {"to the largest planned stay", 9997, {}, {}, true},
        {"history row fails", 3, "rzjl", {}, false},
        {"in-house row fails", 3, "krrzk", {}, false},
        {"room not in house", 3, {}, "103", false},
        {"zero", 0, {}, {}, false, "续住时间不能小于1!"},
        {"negative", -1, {}, {}, false, "续住时间不能小于1!"},
        {"beyond the largest extension", 10000, {}, {}, false, "续住时间不能大于9999!"},
        {"beyond the largest planned stay", 9998, {}, {}, false, "预住时间不能大于9999!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn("101", "9:05:07");
        const qint64 other = checkIn("102", "9:05:07");
        // The trigger goes in after both check-ins, so it can strike only the extension under
        // test.
        if (!c.failOn.isEmpty())
            FailEvery(*db, c.failOn, "UPDATE");
        const QStringList inHouse = TableRowsAsText(db->session(), "krrzk");
        const QStringList history = TableRowsAsText(db->session(), "rzjl");

        const QString room = c.room.isEmpty() ? "101" : c.room;
        if (c.extends) {
            const StayExtension done = ExtendStay(db->session(), order, room, c.more);
            EXPECT_EQ(done.refusal, "");
            EXPECT_EQ(done.plannedStay, 2 + c.more);
            EXPECT_EQ(plannedStay("krrzk", order), 2 + c.more);
            EXPECT_EQ(plannedStay("rzjl", order), 2 + c.more);
            EXPECT_EQ(plannedStay("krrzk", other), 2);
            EXPECT_EQ(plannedStay("rzjl", other), 2);
            continue;
        }
        // An empty refusal in a case that does not extend means that an exception is expected, so
        // the two kinds of failure cannot stand in for each other.
        if (c.refusal.isEmpty())
            EXPECT_ANY_THROW(ExtendStay(db->session(), order, room, c.more));
        else
            EXPECT_EQ(ExtendStay(db->session(), order, room, c.more).refusal, c.refusal);
        EXPECT_EQ(TableRowsAsText(db->session(), "krrzk"), inHouse);
        EXPECT_EQ(TableRowsAsText(db->session(), "rzjl"), history);
    }
}

} // namespace
