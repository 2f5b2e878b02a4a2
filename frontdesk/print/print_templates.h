#pragma once

#include "frontdesk/print/template_page.h"

#include <QList>
#include <QString>
#include <QStringList>

// The layouts of the five template reports, as data: every text, line and
// box with its position in 1/96 inch from the paper's top-left corner.
namespace PrintTemplates {

// Paper of every report, portrait, and its margin on all four sides.
inline constexpr double kPaperWidthMm = 210.06;
inline constexpr double kPaperHeightMm = 106.06;
inline constexpr double kMarginMm = 2.54;
// Layout units per inch.
inline constexpr double kUnitsPerInch = 96;
// Rows of rooms or bill lines a sheet has room for.
inline constexpr int kRows = 7;

// "宋体" and Arial of the design; the renderer maps them to installed faces.
enum class Face { Song, Arial };

enum class ItemKind {
    Text,
    HorizontalLine,   // through the vertical middle of its box
    VerticalLine,     // through the horizontal middle of its box
    Box,              // an empty rectangle
};

struct Item {
    QString name;
    ItemKind kind = ItemKind::Text;
    int x = 0;
    int y = 0;
    // Text items: font and design text. A value slot's design text is blank.
    Face face = Face::Arial;
    int pointSize = 10;
    bool bold = false;
    QString text;
    // Written by the fillers: value slots, and the few fixed texts a printing
    // form overwrites (copy marks, the bill's balance caption).
    bool writable = false;
    // Shapes: the box and the pen width.
    int width = 0;
    int height = 0;
    int pen = 1;
};

struct Layout {
    TemplateReport report;
    QString name;    // "QuickRep1"
    QString title;   // what the document is, for file names and windows
    QList<Item> items;
};

const Layout &layout(TemplateReport report);
const QList<TemplateReport> &allReports();
// The item of that name on the report, or nullptr.
const Item *findItem(TemplateReport report, const QString &name);

// Columns of the row tables; not every report has every column.
enum class Column {
    Room,          // 所开房间号 / 房间号
    RoomType,      // check-in sheet only
    Price,         // room price with unit
    CheckInTime,   // check-in sheet only
    Time,          // stay length with unit
    RoomCharge,    // 房费
    Goods,         // 商品费用
    Phone,         // 电话费
    Damage,        // 损坏赔偿
    Subtotal,      // 小计
};

// The slots of a column, row 1 to row 7; empty when the report has no such
// column.
QStringList rowSlots(TemplateReport report, Column column);

} // namespace PrintTemplates
