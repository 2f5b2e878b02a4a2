#include "frontdesk/queries/in_house_list_form.h"

#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class InHouseListFormTest : public ::testing::Test, public DeskFormContext {
protected:
    InHouseListFormTest()
    {
        // The captions, not the clock (2026-12-17), are the moment: a daily
        // stay from day 1 14:00 at 100 has run 1.5 days by day 2 13:00.
        captions.setDate(QStringLiteral("2026-3-2"));
        captions.setTime(QStringLiteral("13:00:00"));
    }

    void addOrder(qint64 order, const QString &payment, const char *prepaid)
    {
        AddRow(db.session(), QStringLiteral("zzkrk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("付款方式"), payment},
                {QStringLiteral("预收款"), QString::fromLatin1(prepaid)},
                {QStringLiteral("当前房费"), QStringLiteral("1")},
                {QStringLiteral("剩余款"), QStringLiteral("1")},
                {QStringLiteral("费用不足"), QStringLiteral("否")}});
    }
    void addStay(qint64 order, const QString &room, const QString &time = QStringLiteral("14:00:00"))
    {
        AddRow(db.session(), QStringLiteral("krrzk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("所开房间号"), room},
                {QStringLiteral("计费方式"), QStringLiteral("天")},
                {QStringLiteral("开房价"), QStringLiteral("100")},
                {QStringLiteral("开房日期"), QStringLiteral("2026-3-1")},
                {QStringLiteral("开房时间"), time}});
    }

    // 业务单编号, 当前房费, 剩余款, 费用不足 of each listed order.
    static std::string listed(const RecordQueryForm &form)
    {
        const RecordRowsModel *rows = form.rows();
        QStringList lines;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QStringList cells;
            for (const QString &column : {QStringLiteral("业务单编号"), QStringLiteral("当前房费"),
                                          QStringLiteral("剩余款"), QStringLiteral("费用不足")})
                cells << rows->index(row, int(rows->columns().indexOf(column))).data().toString();
            lines << cells.join(QLatin1Char(' '));
        }
        return lines.join(QLatin1String(" | ")).toStdString();
    }
};

} // namespace

// Each show recomputes at the captions' moment before listing; a stay that
// cannot be read leaves every order as it was, still listed, with its reason.
TEST_F(InHouseListFormTest, ShowRecomputesAtTheCaptionsThenLists)
{
    addOrder(30001, QStringLiteral("现金"), "149");
    addStay(30001, QStringLiteral("101"));
    addOrder(30002, QStringLiteral("签单"), "0");
    TForm32 form(db.session(), context);
    form.show();
    EXPECT_EQ(listed(form), "30001 150 -1 是 | 30002 0 0 否");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();

    // Printed as listed: title and record count read back from the PDF.
    const Printed printed = printBoth(form.gridPrint());
    const QString pdf = pdfPageTexts(printed.pdf).join(QLatin1Char('\n'));
    for (const QString &expected : {QStringLiteral("在住客人查询"), QStringLiteral("共有 2 条记录"), QStringLiteral("30002")})
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();

    // A later moment and a new order with an unreadable stay: nothing changes.
    form.close();
    captions.setTime(QStringLiteral("23:00:00"));
    addOrder(30003, QStringLiteral("现金"), "0");
    addStay(30003, QStringLiteral("102"), QStringLiteral("25:61:00"));
    form.show();
    EXPECT_EQ(listed(form), "30001 150 -1 是 | 30002 0 0 否 | 30003 1 1 否");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().contains(QStringLiteral("30003"))) << messages.shown.front().toStdString();
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("PrintButton"))->text(), QStringLiteral("    打印列表"));
}
