/*
 * Gives the filler and page tests a database with stays written in the form the fillers read. A
 * test adds an order, its rooms or a bill in whatever combination it needs, then passes s() to a
 * filler. The helpers do not check one another: rooms can exist without an order row, and amounts
 * are stored as given without being added up. Tests use this to build incomplete records as well
 * as complete ones.
 */
#pragma once

#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/print/template_fillers.h"

#include <gtest/gtest.h>
#include <vector>

// Stay orders and bills as check-in and check-out store them, for the
// fillers and the printed pages.
namespace PrintFixture {

using TemplateFillers::PrintStamp;

// The caption has nine characters, so it also shows the cut to eight: the final "班" is dropped in
// kStampOperator.
inline const PrintStamp kStamp{QStringLiteral("王小明前台一号夜班"), QStringLiteral("2024-3-5"), QStringLiteral("18:30:00")};
inline const QString kStampOperator = QStringLiteral("王小明前台一号夜");   // the caption's first 8 characters
inline constexpr qint64 kOrder = 30001;

// A stay order as check-in writes it: the order row, and per room an
// in-house row and a check-in record placed 1, 2, ….
struct Room {
    QString number;
    QString type;
    QString price;
    QString billingMode;
};

class FillerTest : public ::testing::Test {
protected:
    DbSession &s() { return db.session(); }

    void addOrder(const QString &payment, const QString &prepayment = QStringLiteral("520"),
                  qint64 order = kOrder)
    {
        // Only a signed order names a company; for the other kinds the column holds a single
        // space, not an empty text.
        AddRow(s(), "zzkrk", {{"业务单编号", order}, {"客人姓名", "李雷"}, {"付款方式", payment},
                              {"预收款", prepayment}, {"签单单位", payment == "签单" ? "星光公司" : " "},
                              {"开房日期", "2024-3-4"}, {"开房时间", "14:05:09"}});
    }

    void addRooms(const QString &payment, const std::vector<Room> &rooms, int firstPlace = 1,
                  const QString &prepayment = QStringLiteral("520"), qint64 order = kOrder)
    {
        // Places count up from firstPlace, so two rooms added with 3 get places 3 and 4. A test
        // that adds rooms in a second call must pass the next free place itself.
        int place = firstPlace;
        for (const Room &r : rooms) {
            const RowValues stay = {{"业务单编号", order},  {"客人姓名", "李雷"},   {"付款方式", payment},
                                    {"预收款", prepayment}, {"签单单位", payment == "签单" ? "星光公司" : " "},
                                    {"开房操作员", "张敏"}, {"开房日期", "2024-3-4"}, {"开房时间", "14:05:09"},
                                    {"所开房间号", r.number}, {"房间类型", r.type},  {"开房价", r.price},
                                    {"计费方式", r.billingMode}};
            AddRow(s(), "krrzk", stay);
            RowValues record = stay;
            // Only the check-in record carries the print position; the in-house row is stored
            // without it.
            record.push_back({"打印位置", place++});
            AddRow(s(), "rzjl", record);
        }
    }

    // One room's line on a bill. `due` is not worked out from the charges, so a test has to supply
    // a sum that fits.
    struct Line {
        QString room;
        QString billingMode;
        QString length;
        QString charge;
        QString goods;
        QString phone;
        QString damage;
        QString due;
        QVariant place;
    };

    void addBill(const QString &payment, const std::vector<Line> &lines, const RowValues &billValues)
    {
        for (const Line &l : lines) {
            // The room price is always 180, whatever charge and length the line has.
            AddRow(s(), "tfzk", {{"业务单编号", kOrder}, {"客人姓名", "韩梅梅"}, {"付款方式", payment},
                                 {"房间号", l.room}, {"开房价", "180"}, {"计费方式", l.billingMode},
                                 {"在住时间", l.length}, {"房费", l.charge}, {"房间消费商品价", l.goods},
                                 {"电话费", l.phone}, {"房间设施损坏赔偿", l.damage}, {"应收款", l.due},
                                 {"打印位置", l.place}});
        }
        RowValues bill = {{"业务单编号", kOrder}, {"付款方式", payment}, {"结算日期", "2024-3-6"},
                          {"结算时间", "11:02:03"}, {"结算操作员", "赵六"}};
        // Columns not named in billValues are left out of the row, which is how tests make a bill
        // without, say, a stored prepayment.
        bill.insert(bill.end(), billValues.begin(), billValues.end());
        AddRow(s(), "ywdzk", bill);
    }

    // GoogleTest creates a new fixture object for each test, so tests do not share this member.
    TestDatabase db;
};

// Rooms 801, 802, … (or from another first number).
inline std::vector<Room> rooms(int count, int firstNumber = 801)
{
    std::vector<Room> list;
    // rooms(2) gives 801 and 802, rooms(1, 803) only 803, and a count of 0 an empty list.
    for (int i = 0; i < count; ++i)
        list.push_back({QString::number(firstNumber + i), QStringLiteral("标准间"), QStringLiteral("180"), QStringLiteral("天")});
    return list;
}

} // namespace PrintFixture
