/*
 * Builds the report layouts as lists of items and answers lookups in them. Small helpers make one
 * item each, the tables of RowColumn say which labels form each column, and rows() turns a table
 * into one slot per cell. layouts() assembles all reports on first use and keeps them, so layout()
 * and findItem() hand out references and pointers into that one constant store. rowSlots() reads
 * the same tables that placed the slots, which keeps the names it returns in step with the items
 * on the page.
 */
#include "frontdesk/print/print_templates.h"

#include <map>

namespace PrintTemplates {

namespace {

const QString kSlotBlank = QStringLiteral("    ");

// Texts and value slots share this one series of names, and findItem() stops at the first match,
// so a number may be used only once within a report.
QString label(int number)
{
    return QStringLiteral("QRLabel%1").arg(number);
}

// For columns whose numbers have gaps or are out of order. The list order is the row order, so the
// numbers must not be sorted.
QStringList labels(std::initializer_list<int> numbers)
{
    QStringList out;
    for (int n : numbers)
        out << label(n);
    return out;
}

// Covers kRows consecutive numbers: labelRun(28) gives QRLabel28 to QRLabel34. A larger kRows
// would lengthen each run and could reach numbers used elsewhere.
QStringList labelRun(int first)
{
    QStringList out;
    for (int n = first; n < first + kRows; ++n)
        out << label(n);
    return out;
}

// Leaves kind at its default, Text, and writable at false, so the result is a fixed caption unless
// it is passed through overwritable().
Item text(int number, int x, int y, Face face, int size, bool bold, const QString &design)
{
    Item item;
    item.name = label(number);
    item.x = x;
    item.y = y;
    item.face = face;
    item.pointSize = size;
    item.bold = bold;
    item.text = design;
    return item;
}

Item arial(int number, int x, int y, int size, bool bold, const QString &design)
{
    return text(number, x, y, Face::Arial, size, bold, design);
}

Item song(int number, int x, int y, int size, bool bold, const QString &design)
{
    return text(number, x, y, Face::Song, size, bold, design);
}

// A fixed text that some printing forms overwrite.
Item overwritable(Item item)
{
    item.writable = true;
    return item;
}

// Takes a full name, not a number, because rows() passes names already built by labels() or
// labelRun(). The face stays at the default Arial.
Item slot(const QString &name, int x, int y, int size = 10, bool bold = true, const QString &design = kSlotBlank)
{
    Item item;
    item.name = name;
    item.x = x;
    item.y = y;
    item.pointSize = size;
    item.bold = bold;
    item.text = design;
    item.writable = true;
    return item;
}

// Shapes have their own name prefix, so QRShape14 and QRLabel14 can stand on the same report
// without a clash.
Item shape(int number, ItemKind kind, int x, int y, int width, int height, int pen = 1)
{
    Item item;
    item.name = QStringLiteral("QRShape%1").arg(number);
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.pen = pen;
    return item;
}

Item hline(int number, int x, int y, int width, int height, int pen = 1)
{
    return shape(number, ItemKind::HorizontalLine, x, y, width, height, pen);
}

// Column rules of the bill and the triple sheet, each 176 high.
void columnRules(QList<Item> &items, const QList<int> &numbers, int top)
{
    // Each rule is drawn through the middle of its box: the one at 136, 2 wide, lands at 137,
    // while the one at 544, 8 wide, lands at 548. The numbers list must hold at least as many
    // entries as this array, since both are read with the same index.
    const int xs[] = {136, 216, 272, 328, 442, 544, 640};
    for (int i = 0; i < int(std::size(xs)); ++i)
        items << shape(numbers[i], ItemKind::VerticalLine, xs[i], top, xs[i] == 544 ? 8 : 2, 176);
}

// One column of a row table: where its slots start, their point size and their names from the top
// row down. The x and size hold for the whole column; the y values come from the caller of rows().
struct RowColumn {
    Column column;
    int x;
    int size;
    QStringList names;
};

// Places column c, row r at (c.x, ys[r]) under the name c.names[r]. Both lists need kRows entries,
// as neither length is checked. With the check-in table, the third room slot is QRLabel30 at x 88,
// y 194.
void rows(QList<Item> &items, const QList<int> &ys, const QList<RowColumn> &columns)
{
    for (const RowColumn &c : columns)
        for (int r = 0; r < kRows; ++r)
            items << slot(c.names[r], c.x, ys[r], c.size);
}

// Shared by the triple sheet and its two overlays, so a change here moves all three together and
// printed values still fall on their rows. The rows are 21 units apart.
const QList<int> kTripleRowYs{128, 149, 170, 191, 212, 233, 254};

// The table is a function-local static: built on the first call, then returned by reference, so
// callers may hold on to it.
const QList<RowColumn> &checkInRows()
{
    static const QList<RowColumn> columns{
        {Column::Room, 88, 10, labelRun(28)},
        {Column::RoomType, 248, 10, labels({23, 53, 56, 59, 62, 65, 68})},
        {Column::Price, 430, 10, labels({24, 54, 57, 60, 63, 66, 69})},
        {Column::CheckInTime, 560, 10, labels({52, 55, 58, 61, 64, 67, 70})},
    };
    return columns;
}

// Several columns have numbers that do not rise with the rows. In the price column row 3 is
// QRLabel135 and row 6 is QRLabel129.
const QList<RowColumn> &billRows()
{
    static const QList<RowColumn> columns{
        {Column::Room, 56, 10, labelRun(99)},
        {Column::Price, 144, 8, labels({123, 126, 135, 138, 141, 129, 132})},
        {Column::Time, 222, 8, labels({124, 127, 136, 139, 142, 130, 133})},
        {Column::RoomCharge, 282, 10, labels({125, 128, 137, 140, 143, 131, 134})},
        {Column::Goods, 360, 10, labels({116, 149, 150, 151, 152, 153, 154})},
        {Column::Phone, 472, 10, labels({117, 156, 157, 158, 159, 160, 161})},
        {Column::Damage, 568, 10, labels({147, 163, 164, 165, 166, 167, 168})},
        {Column::Subtotal, 656, 10, labels({148, 170, 171, 172, 173, 174, 175})},
    };
    return columns;
}

// Uses the same x positions and sizes as the bill, but its own labels and, through kTripleRowYs,
// its own heights.
const QList<RowColumn> &tripleRows()
{
    static const QList<RowColumn> columns{
        {Column::Room, 56, 10, labels({194, 195, 196, 198, 201, 202, 203})},
        {Column::Price, 144, 8, labels({205, 206, 207, 208, 209, 210, 213})},
        {Column::Time, 222, 8, labelRun(215)},
        {Column::RoomCharge, 282, 10, labelRun(223)},
        {Column::Goods, 360, 10, labelRun(231)},
        {Column::Phone, 472, 10, labelRun(239)},
        {Column::Damage, 568, 10, labels({247, 248, 351, 352, 353, 354, 355})},
        {Column::Subtotal, 656, 10, labelRun(357)},
    };
    return columns;
}

// Has no Room or Price column, so rowSlots() returns an empty list for those two. The x positions
// and sizes must stay equal to those in tripleRows(), or the values would print beside their
// columns.
const QList<RowColumn> &signedBillRows()
{
    static const QList<RowColumn> columns{
        {Column::Time, 222, 8, labelRun(284)},
        {Column::RoomCharge, 282, 10, labelRun(292)},
        {Column::Goods, 360, 10, labelRun(300)},
        {Column::Phone, 472, 10, labelRun(308)},
        {Column::Damage, 568, 10, labelRun(316)},
        {Column::Subtotal, 656, 10, labelRun(324)},
    };
    return columns;
}

// Holds just the two columns that the signed bill leaves out, again at the x positions of
// tripleRows().
const QList<RowColumn> &addRoomRows()
{
    static const QList<RowColumn> columns{
        {Column::Room, 56, 10, labelRun(268)},
        {Column::Price, 144, 8, labelRun(276)},
    };
    return columns;
}

// Picks the table for rowSlots(). The switch has no default, so compilers can warn when a new
// report lacks a case. A value outside the enum is undefined behaviour here, so callers must pass
// a real report.
const QList<RowColumn> &rowColumns(TemplateReport report)
{
    switch (report) {
    case TemplateReport::CheckInSheet: return checkInRows();
    case TemplateReport::Bill: return billRows();
    case TemplateReport::TripleSheet: return tripleRows();
    case TemplateReport::SignedBill: return signedBillRows();
    case TemplateReport::AddRoomSheet: return addRoomRows();
    }
    Q_UNREACHABLE();
}

// Captions come first, then shapes, then value slots. Each slot is set to the right of the caption
// it completes: the slot at x 272, y 80 follows the form serial number caption at x 144 on the
// same line.
Layout checkInSheet()
{
    Layout l{TemplateReport::CheckInSheet, QStringLiteral("QuickRep1"), QStringLiteral("旅客入住登记单"), {}};
    auto &i = l.items;
    i << song(1, 168, 24, 18, true, QStringLiteral("XXXX大酒店  旅 客 入 住 登 记 单"))
      << arial(13, 64, 80, 10, true, QStringLiteral("业务单编号 "))
      << arial(41, 144, 80, 8, false, QStringLiteral("【Form serial number】:  "))
      << arial(12, 384, 80, 10, true, QStringLiteral("操作员"))
      << arial(49, 440, 80, 8, false, QStringLiteral("【Operator】:"))
      << song(39, 608, 80, 9, false, QStringLiteral("电话:XXXXXXXXX"))
      << arial(2, 64, 104, 10, true, QStringLiteral("旅客姓名"))
      << arial(40, 128, 104, 8, false, QStringLiteral("【Passenger's name】:"))
      << arial(11, 432, 104, 10, true, QStringLiteral("预付费  "))
      << arial(45, 497, 104, 8, false, QStringLiteral("【Advance money】:  "))
      << arial(8, 68, 128, 9, false, QStringLiteral("房间号"))
      << arial(37, 104, 128, 8, false, QStringLiteral("【Room number】"))
      << arial(50, 232, 128, 9, false, QStringLiteral("房间类型"))
      << arial(51, 280, 128, 8, false, QStringLiteral("【Room types】"))
      << arial(9, 424, 128, 9, false, QStringLiteral("房价"))
      << arial(47, 448, 128, 8, false, QStringLiteral("【Rent】"))
      << arial(10, 552, 128, 9, false, QStringLiteral("入住时间"))
      << arial(48, 600, 128, 8, false, QStringLiteral("【Check-in datetime】"))
      << song(6, 24, 301, 9, false,
              QStringLiteral("尊贵的旅客，感谢您下榻XXXX大酒店，请您妥善保管此单，退房时交回总服务台，凭此单退回余款。  地址:XXXXXXXXX"))
      << arial(14, 72, 319, 8, false, QStringLiteral("打印时间【Print datetime】:  "))
      << arial(15, 440, 319, 8, false, QStringLiteral("已换单  "))
      << arial(27, 616, 319, 8, false, QStringLiteral("已结单"));
    // A horizontal rule also runs through the middle of its box, so the 9-high box at y 293 draws
    // its line near y 297. The two 12 by 12 boxes are tick boxes, each 24 units left of its
    // caption.
    i << hline(1, 48, 98, 697, 3, 2) << hline(2, 48, 120, 697, 3) << hline(3, 48, 145, 697, 2)
      << hline(4, 40, 293, 721, 9, 3) << shape(5, ItemKind::Box, 416, 319, 12, 12)
      << shape(6, ItemKind::Box, 592, 319, 12, 12);
    i << slot(label(16), 272, 80) << slot(label(25), 512, 80) << slot(label(17), 248, 104)
      << slot(label(19), 608, 104) << slot(label(26), 224, 319, 8, false);
    // The last step is 22 units, not 21. rows() gives all columns the same y, so the one slot that
    // differs is corrected afterwards: label 34 is the seventh of labelRun(28) and moves from 279
    // to 278. The correction has to follow this call, because the item does not exist before it.
    rows(i, {152, 173, 194, 215, 236, 257, 279}, checkInRows());
    // The room slot of the last row sits one unit higher than its row.
    for (Item &item : i)
        if (item.name == label(34))
            item.y = 278;
    return l;
}

// The caption QRLabel42 is overwritable, so a filler can replace its wording; the amount beside it
// is a separate slot, QRLabel44, on the same line.
Layout bill()
{
    Layout l{TemplateReport::Bill, QStringLiteral("QuickRep2"), QStringLiteral("旅客退房结账单"), {}};
    auto &i = l.items;
    i << song(74, 176, 32, 18, true, QStringLiteral("XXXXXX大酒店  旅 客 退 房 结 账 单"))
      << arial(85, 64, 72, 10, true, QStringLiteral("业务单编号 "))
      << arial(112, 144, 72, 8, false, QStringLiteral("【Form serial number】:  "))
      << arial(84, 392, 72, 10, true, QStringLiteral("操作员"))
      << arial(120, 440, 72, 8, false, QStringLiteral("【Operator】:"))
      << song(35, 608, 72, 9, false, QStringLiteral("电话:XXXXXXXX"))
      << arial(75, 64, 96, 10, true, QStringLiteral("旅客姓名"))
      << arial(111, 128, 96, 8, false, QStringLiteral("【Passenger's name】:"))
      << arial(76, 360, 96, 10, true, QStringLiteral("结账时间"))
      << arial(77, 434, 96, 8, false, QStringLiteral("【Check-out datetime】:"))
      << arial(80, 68, 120, 10, true, QStringLiteral("房间号"))
      << arial(81, 152, 120, 10, true, QStringLiteral("  房 价"))
      << arial(121, 232, 120, 10, true, QStringLiteral("时间"))
      << arial(79, 288, 120, 10, true, QStringLiteral("房费"))
      << arial(82, 352, 120, 10, true, QStringLiteral("商品费用"))
      << arial(91, 464, 120, 10, true, QStringLiteral("电话费"))
      << arial(93, 560, 120, 10, true, QStringLiteral("损坏赔偿"))
      << arial(95, 672, 120, 10, true, QStringLiteral("小  计"))
      << arial(22, 88, 288, 10, true, QStringLiteral("预付金额："))
      << overwritable(arial(42, 328, 288, 10, true, QStringLiteral("退 款：")))
      << arial(114, 568, 288, 10, true, QStringLiteral("消费金额："))
      << song(86, 32, 312, 9, false, QStringLiteral("尊贵的旅客，如果您对此结账单有疑议，请向总服务台查询消费明细。地址:XXXXXXX"))
      << arial(87, 600, 312, 8, false, QStringLiteral("打印时间:  "));
    i << hline(7, 32, 90, 721, 3, 2) << hline(8, 48, 112, 697, 3) << hline(9, 48, 136, 697, 2)
      << hline(13, 48, 285, 697, 2) << hline(10, 32, 304, 721, 9, 3);
    // The rules run from y 113 to 289, from the line under the table's top edge to just past the
    // line above the totals.
    columnRules(i, {14, 15, 16, 17, 18, 19, 20}, 113);
    i << slot(label(89), 272, 72) << slot(label(96), 512, 72) << slot(label(90), 248, 96)
      << slot(label(78), 552, 96) << slot(label(43), 176, 288) << slot(label(44), 392, 288)
      << slot(label(177), 656, 288) << slot(label(97), 656, 312, 8, false);
    // The rows are 21 units apart except the last, which is 19 below the sixth and so ends higher
    // above the line at 285.
    rows(i, {144, 165, 186, 207, 228, 249, 268}, billRows());
    return l;
}

// This sheet fixes the positions for signedBill() and addRoomSheet(). Moving a row, a column, a
// total or the settlement line here means moving the matching slots there too. The copy mark is
// set one character per item down the right edge at x 760, outside the frame that ends at 48 + 697
// = 745; three of its characters are overwritable, so each copy can carry its own mark.
Layout tripleSheet()
{
    Layout l{TemplateReport::TripleSheet, QStringLiteral("QuickRep3"), QStringLiteral("签单旅客入住登记结算单"), {}};
    auto &i = l.items;
    i << song(88, 192, 19, 18, true, QStringLiteral("XXXXXX大酒店签单旅客入住登记结算单"))
      << arial(187, 64, 56, 10, true, QStringLiteral("业务单编号:"))
      << arial(3, 328, 56, 10, true, QStringLiteral("接待事由:  "))
      << arial(38, 608, 56, 8, false, QStringLiteral("电话:XXXXXXXX"))
      << arial(98, 64, 80, 10, true, QStringLiteral("旅客姓名:"))
      << arial(181, 248, 80, 10, true, QStringLiteral("签单单位:"))
      << arial(178, 552, 80, 10, true, QStringLiteral("签单人(签名): "))
      << arial(179, 68, 104, 10, true, QStringLiteral("房间号"))
      << arial(180, 152, 104, 10, true, QStringLiteral("  房 价"))
      << arial(182, 232, 104, 10, true, QStringLiteral("时间"))
      << arial(183, 288, 104, 10, true, QStringLiteral("房费"))
      << arial(184, 352, 104, 10, true, QStringLiteral("商品费用"))
      << arial(185, 464, 104, 10, true, QStringLiteral("电话费"))
      << arial(186, 552, 104, 10, true, QStringLiteral("损坏赔偿"))
      << arial(193, 672, 104, 10, true, QStringLiteral("小  计"))
      << arial(4, 192, 276, 10, true, QStringLiteral("合计金额"))
      << arial(5, 384, 276, 10, true, QStringLiteral("实收金额"))
      << arial(365, 568, 276, 10, true, QStringLiteral("应收金额"))
      << arial(189, 56, 301, 8, false, QStringLiteral("入住接待时间:"))
      << arial(188, 376, 301, 8, false, QStringLiteral("入住接待操作员:"))
      << arial(200, 56, 317, 8, false, QStringLiteral("结算时间:"))
      << arial(212, 376, 317, 8, false, QStringLiteral("结算操作员:"))
      << arial(368, 760, 109, 8, false, QStringLiteral("第 "))
      << overwritable(arial(369, 760, 133, 8, false, QStringLiteral("一")))
      << arial(370, 760, 157, 8, false, QStringLiteral("联"))
      << overwritable(arial(371, 760, 197, 8, false, QStringLiteral("存")))
      << overwritable(arial(372, 760, 221, 8, false, QStringLiteral("根")))
      << arial(373, 760, 245, 8, false, QStringLiteral("联"));
    i << hline(11, 48, 64, 697, 25, 3) << hline(12, 48, 96, 697, 3) << hline(21, 48, 120, 697, 2)
      << hline(44, 48, 272, 697, 2) << hline(43, 48, 291, 697, 9, 3);
    // Spans y 97 to 273, which joins the middle of the rule under the captions to the middle of
    // the rule above the totals.
    columnRules(i, {22, 37, 38, 39, 40, 41, 42}, 97);
    // The first slot spells out size and weight, both equal to the defaults, only to reach the
    // last parameter: its design text is two spaces instead of the usual four.
    i << slot(label(191), 152, 56, 10, true, QStringLiteral("  ")) << slot(label(192), 136, 80)
      << slot(label(197), 328, 80) << slot(label(199), 136, 301, 8, false)
      << slot(label(190), 472, 301, 8, false) << slot(label(18), 280, 276) << slot(label(7), 472, 276)
      << slot(label(366), 656, 276) << slot(label(211), 136, 317, 8, false)
      << slot(label(249), 472, 317, 8, false);
    rows(i, kTripleRowYs, tripleRows());
    return l;
}

// The overlays print onto the triple sheet: its positions, nothing else.
Layout signedBill()
{
    Layout l{TemplateReport::SignedBill, QStringLiteral("QuickRep4"), QStringLiteral("签单结账单"), {}};
    auto &i = l.items;
    // These five slots repeat the positions of the triple sheet's labels 18, 7, 366, 211 and 249,
    // in that order, under other names. The signed bill can therefore be filled on its own and
    // still print in the same places.
    i << slot(label(21), 280, 276) << slot(label(20), 472, 276) << slot(label(333), 656, 276)
      << slot(label(343), 136, 317, 8, false) << slot(label(345), 472, 317, 8, false);
    rows(i, kTripleRowYs, signedBillRows());
    return l;
}

// Consists of row slots alone, with no captions, rules or totals, since the paper already carries
// them.
Layout addRoomSheet()
{
    Layout l{TemplateReport::AddRoomSheet, QStringLiteral("QuickRep5"), QStringLiteral("签单加房单"), {}};
    rows(l.items, kTripleRowYs, addRoomRows());
    return l;
}

// Built once, on the first call, and constant from then on. That first call has to come after this
// file's namespace constants are initialised, because the layouts read kTripleRowYs and
// kSlotBlank; a call from another file's static initialiser could come too early.
const std::map<TemplateReport, Layout> &layouts()
{
    static const std::map<TemplateReport, Layout> all{
        {TemplateReport::CheckInSheet, checkInSheet()},   {TemplateReport::Bill, bill()},
        {TemplateReport::TripleSheet, tripleSheet()}, {TemplateReport::SignedBill, signedBill()},
        {TemplateReport::AddRoomSheet, addRoomSheet()},
    };
    return all;
}

} // namespace

// at() throws std::out_of_range for a report missing from the map, where operator[] could not be
// used on a const map at all.
const Layout &layout(TemplateReport report)
{
    return layouts().at(report);
}

// A separate list that fixes the order for callers who walk through the reports. A new report must
// be added here as well as in layouts() and rowColumns().
const QList<TemplateReport> &allReports()
{
    static const QList<TemplateReport> reports{TemplateReport::CheckInSheet, TemplateReport::Bill,
                                               TemplateReport::TripleSheet, TemplateReport::SignedBill,
                                               TemplateReport::AddRoomSheet};
    return reports;
}

// Searches linearly and compares the whole name, with case. The pointer leads into the shared
// constant layout, so the caller must not delete it and it stays valid while that store exists.
const Item *findItem(TemplateReport report, const QString &name)
{
    for (const Item &item : layout(report).items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// The position in the list is the row: for the check-in sheet and Price, index 0 is QRLabel24 and
// index 1 is QRLabel54. Asking the add-room sheet for Goods gives an empty list, so check the size
// before indexing.
QStringList rowSlots(TemplateReport report, Column column)
{
    for (const RowColumn &c : rowColumns(report))
        if (c.column == column)
            return c.names;
    return {};
}

} // namespace PrintTemplates
