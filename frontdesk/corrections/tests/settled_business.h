#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/tests/support/cash_postings.h"
#include "frontdesk/cashdesk/write_offs.h"

#include <QString>

// Settled business for the tests of the operations that change it: a bill
// (ywdzk), a room line (tfzk) and a room-goods catalogue row (kfspk).

inline Amount TestMoney(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

struct SettledBill {
    QString payment = QStringLiteral("现金");
    const char *due = "500";
    const char *paid = "500";
    const char *onAccount = "0";
    const char *badDebt = "0";
    QString onAccountMark = WriteOffMark::kOpen;
    QString badDebtMark = WriteOffMark::kOpen;
    QString signedMark = WriteOffMark::kOpen;
};

inline void AddSettledBill(DbSession &s, qint64 order, const SettledBill &b)
{
    Table t(s, "ywdzk");
    t.openForAppend({"业务单编号"});
    t.append();
    t.set("业务单编号", order);
    t.set("客人姓名", QStringLiteral("张三"));
    t.set("付款方式", b.payment);
    t.set("应收金额", TestMoney(b.due));
    t.set("实收金额", TestMoney(b.paid));
    t.set("挂账金额", TestMoney(b.onAccount));
    t.set("呆账金额", TestMoney(b.badDebt));
    t.set("挂账核销", b.onAccountMark);
    t.set("呆账核销", b.badDebtMark);
    t.set("签单核销", b.signedMark);
    t.set("结算日期", QStringLiteral("2026-3-1"));
    t.post();
}

// A settled room line: 房费 200, goods 20, 电话费 30, 赔偿费 50, 应收款 300.
inline qint64 AddSettledRoomLine(DbSession &s, qint64 order = 101, const QString &room = QStringLiteral("8101"),
                                 const QString &payment = QStringLiteral("现金"))
{
    Table t(s, "tfzk");
    t.openForAppend({"业务单编号"});
    t.append();
    t.set("业务单编号", order);
    t.set("房间号", room);
    t.set("付款方式", payment);
    t.set("客人姓名", QStringLiteral("张三"));
    t.set("退房日期", QStringLiteral("2026-3-2"));
    t.set("退房时间", QStringLiteral("12:00:00"));
    t.set("房费", TestMoney("200"));
    t.set("房间消费商品价", TestMoney("20"));
    t.set("电话费", TestMoney("30"));
    t.set("房间设施损坏赔偿", TestMoney("50"));
    t.set("应收款", TestMoney("300"));
    t.post();
    return t.id();
}

// The usual start: 1000 in the till and order 101, a cash bill (due and
// paid 500) with its room line 8101. Returns the line.
inline qint64 AddSettledCashOrder(DbSession &s)
{
    OpenTill(s);
    const qint64 line = AddSettledRoomLine(s);
    AddSettledBill(s, 101, {});
    return line;
}

inline qint64 AddRoomGoods(DbSession &s, const QString &name, const char *price, int stock)
{
    Table t(s, "kfspk");
    t.openForAppend({"商品名称"});
    t.append();
    t.set("商品名称", name);
    t.set("价格", TestMoney(price));
    t.set("数量", stock);
    t.set("所属部门", QStringLiteral("客房部"));
    t.post();
    return t.id();
}
