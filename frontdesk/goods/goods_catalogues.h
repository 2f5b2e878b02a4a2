#pragma once

#include "common/money/amount.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;

// The two goods price lists: goods consumed in rooms (kfspk) and goods sold
// at the front desk (qtspk). Both keep their stock in 数量.
enum class GoodsCatalogue { Room, Desk };

// A row of kfspk or qtspk.
struct GoodsItem {
    qint64 id = 0;
    QString name;        // 商品名称
    Amount price;        // 价格, never 0
    qint64 stock = 0;    // 数量: stock-ins may take it past 32 bits
    QString department;  // 所属部门
};

namespace GoodsMessages {
inline const QString kNameEmpty = QStringLiteral("商品名称不能为空！");
inline const QString kNameTaken = QStringLiteral("数据库中已有相同的商品名称，请更换商品名称后重新添加。");
inline const QString kPriceZero = QStringLiteral("价格不能为0！");
inline const QString kNoDepartment = QStringLiteral("请选择商品所属部门!");
inline const QString kRoomStockInZero = QStringLiteral("请输入入库商品数量!");
inline const QString kDeskStockInZero = QStringLiteral("请输入入库商品数量!    ");
// Open goods lines take their price and stock back from the catalogue row.
inline const QString kGoodsInUse = QStringLiteral("该商品尚有在住客人的消费记录，不能删除！");
// The row was deleted meanwhile (on another desk).
inline const QString kGoodsGone = QStringLiteral("该商品已被删除，请重新选择！");
inline const QString kDamageEmpty = QStringLiteral("损坏现象不能为空！");
inline const QString kDamageTaken = QStringLiteral("数据库中已有相同的损坏现象，请修改损坏现象后重新添加。");
inline const QString kDamageAmountZero = QStringLiteral("参考赔偿金额不能为0！");
} // namespace GoodsMessages

// The department the catalogue's rows belong to, and the choices its form
// lists (the box is shown disabled at the first).
QString CatalogueDepartment(GoodsCatalogue catalogue);
QStringList CatalogueDepartments(GoodsCatalogue catalogue);

// Every row in table order; `byDepartment` sorts by 所属部门 (the goods form).
std::vector<GoodsItem> ListGoods(DbSession &session, GoodsCatalogue catalogue, bool byDepartment = false);
// The row as it stands now; nothing when it was deleted.
std::optional<GoodsItem> FindGoods(DbSession &session, GoodsCatalogue catalogue, qint64 id);

// Adds a row with stock 0; the message of the first check it fails, or
// nothing when added. The price is within the amount bound and not
// negative: a negative one could not be sold. Safe against another desk
// adding the same name. The name is stored without the blanks typed around
// it.
std::optional<QString> AddGoods(DbSession &session, GoodsCatalogue catalogue, const QString &name, Amount price,
                                const QString &department);

// Who takes goods in, and when: the computer's clock and the operator.
struct StockStamp {
    QString date;             // 入库日期, short date text
    QString time;             // 入库时间, long time text
    QString operatorCaption;  // its first 8 characters are stored
};

// Takes `quantity` (not 0; negative lowers the stock) of the row into
// stock and logs it in rkjl, in one transaction. The message when refused
// (kGoodsGone for a row deleted meanwhile).
std::optional<QString> StockIn(DbSession &session, GoodsCatalogue catalogue, qint64 id, int quantity,
                               const StockStamp &stamp);

// Adds `by` (negative lowers it) to the stock of one row, inside the
// caller's transaction. Counted in the database, so movements on two desks
// at once both count; the stock may go below zero, and a row deleted
// meanwhile changes nothing.
void ChangeGoodsStock(DbSession &session, GoodsCatalogue catalogue, qint64 id, qint64 by);

// Deletes the row; refused with kGoodsInUse while open goods lines name it.
// Nothing happens for a row already gone.
std::optional<QString> DeleteGoods(DbSession &session, GoodsCatalogue catalogue, qint64 id);

// A row of kfyswpk: a kind of damage and its reference compensation.
struct Breakable {
    qint64 id = 0;
    QString damage;   // 损坏现象, unique
    int amount = 0;   // 参考赔偿金额, whole yuan, never 0
};

// The largest compensation, in whole yuan, that a breakable or a damage line
// holds: the largest whole amount a person may type. The amount boxes of
// both forms take it, so picking a breakable never cuts its amount, and a
// damage line takes whatever a breakable holds.
inline constexpr int kLargestCompensation = 99'999'999;

std::vector<Breakable> ListBreakables(DbSession &session);
// The damage is stored without the blanks typed around it; the amount is
// refused at 0, below 0 (a damage line could not take it) and beyond
// kLargestCompensation.
std::optional<QString> AddBreakable(DbSession &session, const QString &damage, int amount);
void DeleteBreakable(DbSession &session, qint64 id);
