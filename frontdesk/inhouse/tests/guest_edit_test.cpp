/*
 * Tests how a guest's data is loaded from an order and written back. EditInHouseGuest puts the
 * guest columns into the order's row in zzkrk and into its rows in krrzk and rzjl, and the remark
 * only into the rows of one room, all or nothing. LoadInHouseGuest and InHouseRemarkRoom are the
 * reading side and settle which room's remark is shown. The fixture builds one order with two
 * occupied rooms and one already left, beside a second order, and its helpers turn table rows into
 * joined text so that a whole row is compared at once.
 */
#include "frontdesk/inhouse/guest_edit.h"

#include "common/db/db_error.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kOrder = 3001;
constexpr qint64 kOtherOrder = 3002;
const QStringList kWritten = {"zzkrk", "krrzk", "rzjl"};
const QString kRoomChanged = "  (换房)";

const InHouseGuest kStored{"王五", "红河", "散客", "女", "身份证", "530101198803031234", "北京路1号", "原备注"};
// Row(kStored) written out. It starts with the two-character name, so "赵六" + kStoredRow.mid(2) is
// the row of the other order, which differs only in the name.
const QString kStoredRow = "王五|红河|散客|女|身份证|530101198803031234|北京路1号";

// The remark is left out because it differs from room to room, while these seven columns must be
// the same in each row of an order. The helpers below read the columns in this same order.
QString Row(const InHouseGuest &g)
{
    return QStringList{g.name, g.origin, g.kind, g.sex, g.idType, g.idNumber, g.address}.join('|');
}

// Order 3001: rooms 102 and 101 in house (101 moved there by a room change,
// so its remark carries the mark), room 103 already checked out; order 3002
// beside it.
class GuestEdit : public ::testing::Test {
public:
    void SetUp() override { fresh(); }

    void fresh()
    {
        db.reset();
        db = std::make_unique<TestDatabase>();
        // Room 102 goes in before 101 on purpose: the first in-house row is then not the lowest
        // room number, and the loading test can tell the two apart.
        addStay(kOrder, "102", "原备注", true);
        addStay(kOrder, "101", "原备注" + kRoomChanged, true);
        addStay(kOrder, "103", "退房备注", false);
        AddRow(s(), "zzkrk", orderRow(kOrder, kStored));
        InHouseGuest other = kStored;
        other.name = "赵六";
        AddRow(s(), "zzkrk", orderRow(kOtherOrder, other));
        AddRow(s(), "krrzk", stayRow(kOtherOrder, "201", other, "赵备注"));
        AddRow(s(), "rzjl", stayRow(kOtherOrder, "201", other, "赵备注"));
    }

    static RowValues orderRow(qint64 order, const InHouseGuest &g)
    {
        return {{"业务单编号", order}, {"客人姓名", g.name},   {"国籍", g.origin},      {"性质", g.kind},
                {"性别", g.sex},       {"证件类型", g.idType}, {"证件号码", g.idNumber}, {"地址", g.address}};
    }
    static RowValues stayRow(qint64 order, const QString &room, const InHouseGuest &g, const QString &remark)
    {
        RowValues row = orderRow(order, g);
        row.insert(row.end(), {{"所开房间号", room}, {"开房备注", remark}, {"开房日期", "2026-3-4"},
                               {"开房时间", "10:00:00"}});
        return row;
    }
    // An occupied room has a row in both krrzk and rzjl. A room already left has only its rzjl
    // row, closed by a checkout time, so rzjl rows without that time are the open stays.
    void addStay(qint64 order, const QString &room, const QString &remark, bool inHouse)
    {
        RowValues row = stayRow(order, room, kStored, remark);
        if (inHouse) {
            AddRow(s(), "krrzk", row);
        } else {
            row.push_back({"退房时间", QDateTime(QDate(2026, 3, 5), QTime(12, 0))});
        }
        AddRow(s(), "rzjl", row);
    }

    DbSession &s() { return db->session(); }

    // room → the guest columns joined, for one table's rows of an order.
    std::map<QString, QString> guests(const QString &table, qint64 order)
    {
        // Keyed by room, so the order in which the database returns the rows does not matter. Two
        // rows for one room would fall together, so the test with such rows reads rzjl itself.
        std::map<QString, QString> rows;
        QSqlQuery q = s().exec(QString("SELECT \"所开房间号\", \"客人姓名\", \"国籍\", \"性质\", \"性别\", \"证件类型\", "
                                       "\"证件号码\", \"地址\" FROM %1 WHERE \"业务单编号\" = ?")
                                   .arg(table),
                               {order});
        while (s().next(q)) {
            QStringList values;
            for (int i = 1; i <= 7; ++i)
                values << q.value(i).toString();
            rows[q.value(0).toString()] = values.join('|');
        }
        return rows;
    }
    QString orderGuest(qint64 order)
    {
        QSqlQuery q = s().exec("SELECT \"客人姓名\", \"国籍\", \"性质\", \"性别\", \"证件类型\", \"证件号码\", \"地址\" "
                               "FROM zzkrk WHERE \"业务单编号\" = ?",
                               {order});
        // A missing order row is reported here, and the empty values that follow then fail the
        // caller's comparison too.
        EXPECT_TRUE(s().next(q));
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << q.value(i).toString();
        return values.join('|');
    }
    std::map<QString, QString> remarks(const QString &table, qint64 order)
    {
        std::map<QString, QString> rows;
        QSqlQuery q = s().exec(QString("SELECT \"所开房间号\", \"开房备注\" FROM %1 WHERE \"业务单编号\" = ?").arg(table),
                               {order});
        while (s().next(q))
            rows[q.value(0).toString()] = q.value(1).toString();
        return rows;
    }
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : kWritten)
            rows[t] = TableRowsAsText(s(), t);
        return rows;
    }

    std::unique_ptr<TestDatabase> db;
};

// The guest columns go to the checked-out room's history row as well, so the order reads the same
// everywhere, but that room keeps its own remark, 退房备注. The remark given in the edit goes to one
// in-house room, in krrzk and rzjl alike.
TEST_F(GuestEdit, WritesEveryRowOfTheOrderAndTheRemarkOnlyToItsRoom)
{
    struct Case {
        const char *name;
        std::function<void(InHouseGuest &)> change;
        QString remarkRoom;
        std::map<QString, QString> inHouseRemarks;   // krrzk, by room
        std::map<QString, QString> historyRemarks;   // rzjl, by room
    };
    // Each case changes a copy of kStored. Where the remark is left unchanged, writing it to room
    // 102 puts back the same text. With no remark room the text 不写 must turn up nowhere, while the
    // blank address from the same edit is still saved.
    const std::vector<Case> cases = {
        {"every field, the remark of room 102",
         [](InHouseGuest &g) {
             g = {"王小五", "大理", "团队", "男", "护照", "E12345678", "昆明市滇池路8号", "改过的备注"};
         },
         "102",
         {{"101", "原备注" + kRoomChanged}, {"102", "改过的备注"}},
         {{"101", "原备注" + kRoomChanged}, {"102", "改过的备注"}, {"103", "退房备注"}}},
        {"the remark of the changed-to room", [](InHouseGuest &g) { g.remark = "新备注"; }, "101",
         {{"101", "新备注"}, {"102", "原备注"}},
         {{"101", "新备注"}, {"102", "原备注"}, {"103", "退房备注"}}},
        {"the sex alone", [](InHouseGuest &g) { g.sex = "男"; }, "102",
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}},
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}, {"103", "退房备注"}}},
        {"a guest kind typed freely", [](InHouseGuest &g) { g.kind = "会议客人"; }, "102",
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}},
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}, {"103", "退房备注"}}},
        {"no remark room: no remark written", [](InHouseGuest &g) { g.remark = "不写"; g.address = " "; }, "",
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}},
         {{"101", "原备注" + kRoomChanged}, {"102", "原备注"}, {"103", "退房备注"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        InHouseGuest guest = kStored;
        c.change(guest);
        const auto otherRooms = snapshot();
        EditInHouseGuest(s(), kOrder, guest, c.remarkRoom);

        const QString row = Row(guest);
        // krrzk knows only the two occupied rooms, and rzjl has 103 as well. Whole maps are
        // compared, so a row added or lost fails just like a wrong value.
        EXPECT_EQ(guests("krrzk", kOrder), (std::map<QString, QString>{{"101", row}, {"102", row}}));
        EXPECT_EQ(guests("rzjl", kOrder), (std::map<QString, QString>{{"101", row}, {"102", row}, {"103", row}}));
        EXPECT_EQ(orderGuest(kOrder), row);
        EXPECT_EQ(remarks("krrzk", kOrder), c.inHouseRemarks);
        EXPECT_EQ(remarks("rzjl", kOrder), c.historyRemarks);

        // The other order is left alone.
        EXPECT_EQ(guests("krrzk", kOtherOrder).at("201"), "赵六" + kStoredRow.mid(2));
        EXPECT_EQ(guests("rzjl", kOtherOrder).at("201"), "赵六" + kStoredRow.mid(2));
        EXPECT_EQ(orderGuest(kOtherOrder), "赵六" + kStoredRow.mid(2));
        EXPECT_EQ(remarks("krrzk", kOtherOrder).at("201"), "赵备注");
    }
}

// Two rzjl rows share order, room and start time and are both without a checkout time. Only the
// start date separates them: the krrzk row began on 2026-3-4, so the row of 2026-3-1 must keep
// 旧备注. The database is built by hand because fresh() would add further stays.
TEST_F(GuestEdit, TheRemarkGoesToTheStaysOwnRowNotOneAnEarlierVersionLeftOpen)
{
    db.reset();
    db = std::make_unique<TestDatabase>();
    RowValues leftOpen = stayRow(kOrder, "102", kStored, "旧备注");
    leftOpen.push_back({"开房日期", "2026-3-1"});   // the later value wins
    AddRow(s(), "rzjl", leftOpen);
    addStay(kOrder, "102", "原备注", true);
    AddRow(s(), "zzkrk", orderRow(kOrder, kStored));
    InHouseGuest guest = kStored;
    guest.remark = "新备注";

    EditInHouseGuest(s(), kOrder, guest, "102");

    // Sorted by ID, so the older row, inserted first, comes first.
    QSqlQuery q = s().exec("SELECT \"开房日期\", \"开房备注\" FROM rzjl ORDER BY \"ID\"");
    QStringList rows;
    while (s().next(q))
        rows << q.value(0).toString() + " " + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({"2026-3-1 旧备注", "2026-3-4 新备注"}));
}

// Whatever stops the edit, a failing update, a missing row or a name without text, must surface as
// a DbError and leave no table half written.
TEST_F(GuestEdit, AFailureAnywhereLeavesEveryTableAsItWas)
{
    struct Case {
        const char *name;
        qint64 order;
        QString remarkRoom;
        QString guestName;
        QString failTable;   // empty: no trigger
        QString when;
        std::function<void(DbSession &)> prepare;
    };
    // The conditions on OLD let the trigger strike one room only, so updates of other rows may
    // already have gone through and must be undone. Room 201 exists but belongs to order 3002, so
    // it cannot take a remark of 3001. An occupied room without its rzjl row is an error as well,
    // not an edit that skips the history.
    const std::vector<Case> cases = {
        {"the order row", kOrder, "102", "王小五", "zzkrk", {}, {}},
        {"the checked-out room's history row", kOrder, "102", "王小五", "rzjl", "OLD.\"所开房间号\" = '103'", {}},
        {"the second in-house room", kOrder, "102", "王小五", "krrzk", "OLD.\"所开房间号\" = '102'", {}},
        {"the order gone", 9999, "", "王小五", {}, {}, {}},
        {"the order checked out meanwhile", kOrder, "102", "王小五", {}, {},
         [](DbSession &s) { s.exec("DELETE FROM zzkrk WHERE \"业务单编号\" = 3001"); }},
        {"the remark's room left the order", kOrder, "201", "王小五", {}, {}, {}},
        {"the remark's room without an open stay", kOrder, "102", "王小五", {}, {},
         [](DbSession &s) { s.exec("DELETE FROM rzjl WHERE \"所开房间号\" = '102'"); }},
        {"an empty name", kOrder, "102", "", {}, {}, {}},
        {"a name of blanks", kOrder, "102", "   ", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The preparation runs before the snapshot, so the rows it deletes count as the starting
        // state and not as damage done by the edit.
        if (c.prepare)
            c.prepare(s());
        if (!c.failTable.isEmpty())
            FailEvery(*db, c.failTable, "UPDATE", c.when);
        InHouseGuest guest = kStored;
        guest.name = c.guestName;
        guest.remark = "改过的备注";
        const auto before = snapshot();
        EXPECT_THROW(EditInHouseGuest(s(), c.order, guest, c.remarkRoom), DbError);
        EXPECT_EQ(snapshot(), before);
    }
}

// The remark comes from the room asked for only if that room is in house under this order; a room
// already left or one of another order falls back to the first in-house row, 102. The defaults
// turn an empty kind into 散客 and an empty address or remark into one blank.
TEST_F(GuestEdit, LoadsTheOrderRowAndTheRemarkOfOneRoom)
{
    // Only zzkrk is emptied here, while the rows of 3002 in krrzk keep their guest columns. An
    // empty kind in the result thus shows that the guest is read from the order row. The remark is
    // emptied in krrzk alone, so it must be read from there and not from rzjl.
    s().exec("UPDATE zzkrk SET \"性质\" = '', \"地址\" = '', \"性别\" = '' WHERE \"业务单编号\" = 3002");
    s().exec("UPDATE krrzk SET \"开房备注\" = '' WHERE \"业务单编号\" = 3002");
    struct Case {
        const char *name;
        qint64 order;
        QString room;
        bool defaults;
        QString remarkRoom;
        QString row;   // the guest columns
        QString remark;
    };
    // The sex was emptied too, yet it reads 女 even without the defaults, unlike kind and address,
    // which stay empty.
    const QString blankRow = "赵六|红河||女|身份证|530101198803031234|";
    const std::vector<Case> cases = {
        {"the room asked for", kOrder, "101", true, "101", kStoredRow, "原备注" + kRoomChanged},
        {"no room: the first in-house row", kOrder, "", true, "102", kStoredRow, "原备注"},
        {"a checked-out room: the first in-house row", kOrder, "103", false, "102", kStoredRow, "原备注"},
        {"a room of another order: the first in-house row", kOrder, "201", true, "102", kStoredRow, "原备注"},
        {"empty values with the defaults", kOtherOrder, "201", true, "201",
         "赵六|红河|散客|女|身份证|530101198803031234| ", " "},
        {"empty values without the defaults", kOtherOrder, "201", false, "201", blankRow, ""},
    };
    // The cases only read, so they share one database and need no fresh() in between.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InHouseRemarkRoom(s(), c.order, c.room), c.remarkRoom);
        const auto guest = LoadInHouseGuest(s(), c.order, c.room, c.defaults);
        ASSERT_TRUE(guest.has_value());
        EXPECT_EQ(Row(*guest), c.row);
        EXPECT_EQ(guest->remark, c.remark);
    }
    // An order that does not exist gives no guest and an empty room instead of an error, even when
    // the room named is occupied under another order.
    EXPECT_FALSE(LoadInHouseGuest(s(), 9999, "", true).has_value());
    EXPECT_EQ(InHouseRemarkRoom(s(), 9999, "101"), "");
}

} // namespace
