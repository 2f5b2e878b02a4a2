/*
 * Tests the adjustment form as a whole: its tabs, the page it opens on, the back button, and the
 * reading of fresh rows when a tab comes up. Each test gets its own form on the database and
 * message recorder of DeskFormContext. Rows are added straight to the table, without the form
 * being told, and both tests end by checking that no message was shown.
 */
#include "frontdesk/corrections/adjustment_form.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/corrections/settled_charge_page.h"
#include "frontdesk/corrections/stay_time_page.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QPushButton>
#include <functional>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AdjustmentFormTest : public ::testing::Test, public DeskFormContext {
protected:
    // Members are built after base classes, so db and context already exist when the form takes
    // them.
    TForm45 form{db.session(), context};
};

TEST_F(AdjustmentFormTest, OpensOnTheWriteOffChangesAndTheBackButtonCloses)
{
    QTabWidget *pages = form.pages();
    const QStringList captions = {QStringLiteral(" 已结算房间费用调整 "), QStringLiteral(" 已核销签单、挂账、呆账 变更 "),
                                  QStringLiteral(" 前台现金调整 "), QStringLiteral(" 入住时间、退房时间调整 ")};
    // An ASSERT, because the loop below uses the page number as an index into captions.
    ASSERT_EQ(pages->count(), captions.size());
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("营业性数据调整"));

    form.show();
    EXPECT_EQ(pages->currentIndex(), 1);

    auto *back = form.findChild<QPushButton *>(QStringLiteral("BackButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("  返回主界面"));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A line settled on another desk while the form is open shows on the
// page that lists settled lines as soon as its tab comes up.
TEST_F(AdjustmentFormTest, APageListsAgainWhenItsTabComesUp)
{
    form.show();
    const struct {
        const char *name;
        QWidget *page;
        std::function<int()> listed;
    } cases[] = {
        {"settled charges", form.chargePage(), [&] { return form.chargePage()->rows()->rowCount(); }},
        {"stay times", form.stayTimePage(),
         [&] { return form.stayTimePage()->rows(StayTimePage::Group::Settled)->rowCount(); }},
    };
    // Counts up so that the two cases add different orders, 20001 and 20002.
    int order = 20001;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes to another tab first; selecting a page that is already current would raise no
        // change of tab.
        form.pages()->setCurrentIndex(1);
        AddRow(db.session(), "tfzk",
               {{"业务单编号", order++}, {"房间号", "      101"}, {"客人姓名", "张三"}, {"计费方式", "天"},
                {"开房日期", "2026-12-15"}, {"开房时间", "10:00:00"}, {"退房日期", "2026-12-16"},
                {"退房时间", "11:00:00"}, {"房费", "200"}, {"应收款", "200"}});
        const int stored = int(TableRowsAsText(db.session(), "tfzk").size());
        // Proves the list is behind before the switch, so the equality below can only come from
        // listing again.
        EXPECT_LT(c.listed(), stored);
        form.pages()->setCurrentWidget(c.page);
        EXPECT_EQ(c.listed(), stored);
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

} // namespace
