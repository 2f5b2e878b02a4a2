#pragma once

#include "common/money/amount.h"

#include <QString>
#include <optional>

// A goods change a form holds until its commit: nothing is stored before,
// so another desk never sees it and closing the form just drops the list.
struct GoodsChange {
    enum class Kind { Add, TakeOut };
    Kind kind = Kind::Add;
    qint64 goodsLineId = 0;   // TakeOut: the spxfzk row of the settled line
    QString name;             // Add: 商品名称 and 所属部门 of the kfspk row
    QString department;
    Amount unitPrice;         // Add: as typed
    int quantity = 1;         // Add: at least 1

    // What an added line costs (消费金额), as stored and as shown.
    Amount lineAmount() const { return unitPrice.times(quantity); }
};

// Why an added line cannot be taken as typed: a quantity below 1 or beyond
// the largest count, a negative unit price (it would lower the bill), or a
// line beyond the largest amount. Nothing for a line taken out. The panel
// that gathers the line and the operations that write it all ask here.
std::optional<QString> RefuseGoodsChange(const GoodsChange &change);
