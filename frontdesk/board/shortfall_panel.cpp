/*
 * Recomputes the stored stay charges, then lists the in-house orders flagged short as tiles with a
 * detail area beside them. The recompute has to come first, because the flags read afterwards are
 * its result. Tiles and detail share one item model whose cells hold text, so order numbers are
 * parsed back out of it. Outward the panel speaks through two signals: one names the order under
 * the cursor, the other tells that a button rewrote the charges.
 */
#include "frontdesk/board/shortfall_panel.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/board/room_board_snapshot.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Columns of the shared model; kColumnCount stays last because it sizes both the model and each
// appended row.
enum Column { kGuest, kOrder, kIdType, kIdNumber, kAddress, kPayment, kPrepayment, kCharge, kColumnCount };

const QSize kTile(83, 91);

} // namespace

ShortfallPanel::ShortfallPanel(DbSession &session, MessageService &messages, const StatusCaptions &captions,
                               const Clock &clock, QWidget *parent)
    : QFrame(parent),
      session_(session),
      messages_(messages),
      captions_(captions),
      clock_(clock),
      model_(new QStandardItemModel(0, kColumnCount, this)),
      tiles_(new TileGrid(this)),
      detail_(new DetailPanel(this)),
      closeButton_(new QPushButton(kCloseCaption, this)),
      nextPeriodButton_(new QPushButton(kNextPeriodCaption, this))
{
    setObjectName(QStringLiteral("shortfallPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto *note = new QLabel(kNote, this);
    note->setObjectName(QStringLiteral("shortfallNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));

    tiles_->setObjectName(QStringLiteral("shortfallTiles"));
    tiles_->setGeometryInTiles(7, 4, kTile);
    tiles_->setModel(model_, {kGuest});
    tiles_->setDefaultPicture(RoomStatePictures::guest());

    detail_->setObjectName(QStringLiteral("shortfallDetail"));
    const std::pair<QString, int> fields[] = {
        {QStringLiteral("业务单编号"), kOrder}, {QStringLiteral("客人姓名"), kGuest},
        {QStringLiteral("证件类型"), kIdType},  {QStringLiteral("证件号码"), kIdNumber},
        {QStringLiteral("地址"), kAddress},     {QStringLiteral("付款方式"), kPayment},
        {QStringLiteral("当前预付款"), kPrepayment}, {QStringLiteral("当前房费"), kCharge},
    };
    for (const auto &[label, column] : fields)
        detail_->addField(label, column);
    detail_->bind(tiles_);

    closeButton_->setObjectName(QStringLiteral("shortfallCloseButton"));
    nextPeriodButton_->setObjectName(QStringLiteral("shortfallNextPeriodButton"));
    for (QPushButton *button : {closeButton_, nextPeriodButton_})
        button->setMinimumHeight(32);

    auto *detailBox = new QGroupBox(QStringLiteral("客人信息"), this);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    detailLayout->addWidget(detail_);
    auto *side = new QVBoxLayout;
    side->addWidget(detailBox);
    side->addStretch(1);
    side->addWidget(nextPeriodButton_);
    side->addWidget(closeButton_);
    auto *body = new QHBoxLayout;
    body->addWidget(tiles_, 0, Qt::AlignTop);
    body->addLayout(side, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(note);
    layout->addLayout(body, 1);

    connect(tiles_, &TileGrid::currentRowChanged, this, [this] {
        if (const qint64 order = currentOrder())
            emit orderSelected(order);
    });
    // The lambda reads topUp_ when a tile is activated, so commands set after construction take
    // effect; until then the null pointer makes it a no-op.
    connect(tiles_, &TileGrid::tileActivated, this, [this] { runOnCurrentOrder(topUp_); });
    connect(detail_, &DetailPanel::fieldActivated, this, [this] { runOnCurrentOrder(addRoom_); });
    connect(closeButton_, &QPushButton::clicked, this, &ShortfallPanel::closeCheck);
    connect(nextPeriodButton_, &QPushButton::clicked, this, [this] {
        if (check(ChargeMode::NextPeriod, Reveal::Always))
            emit chargesRecomputed();
    });

    hide();
    if (parent) {
        // No layout places the panel here, so it follows the parent's size through this filter,
        // starting from the current rect.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void ShortfallPanel::setCommands(QAction *topUp, QAction *addRoom)
{
    topUp_ = topUp;
    addRoom_ = addRoom;
}

bool ShortfallPanel::check(ChargeMode mode, Reveal reveal)
{
    std::vector<BoardOrder> orders;
    // Both steps run under one error scope: when either throws, the old list and the panel's
    // visibility stay as they were.
    const bool read = ShowingErrors(messages_, [&] {
        recompute(mode);
        orders = LoadInHouseOrders(session_, InHouseOrders::Short);
    });
    if (!read)
        return false;
    // These orders are already short, so the filter inside passes them through; it matters for
    // callers handing over all in-house orders.
    showShortOrders(orders, reveal);
    return true;
}

void ShortfallPanel::recompute(ChargeMode mode)
{
    RecomputeStayCharges(session_, mode, BusinessNow(captions_, clock_));
}

void ShortfallPanel::showShortOrders(const std::vector<BoardOrder> &inHouse, Reveal reveal)
{
    listShortOrders(ShortOrders(inHouse));
    // With WhenAny and an empty list the visibility is left alone: a hidden panel stays hidden, an
    // open one stays open but empty.
    if (reveal == Reveal::Always || model_->rowCount() > 0) {
        show();
        raise();
    }
}

void ShortfallPanel::closeCheck()
{
    // A next-period check leaves its charges stored, so current ones are written back before the
    // panel goes away. On failure it stays open with its list, and the button can be pressed
    // again.
    if (!ShowingErrors(messages_, [this] { recompute(ChargeMode::Current); }))
        return;
    clearList();
    hide();
    emit chargesRecomputed();
}

void ShortfallPanel::listShortOrders(const std::vector<BoardOrder> &orders)
{
    clearList();
    for (const BoardOrder &o : orders) {
        QList<QStandardItem *> row;
        // Each cell gets an item, since currentOrder() and listedOrders() rely on item() being
        // non-null.
        for (int c = 0; c < kColumnCount; ++c)
            row << new QStandardItem;
        row[kGuest]->setText(o.guest);
        row[kOrder]->setText(QString::number(o.order));
        row[kIdType]->setText(o.idType);
        row[kIdNumber]->setText(o.idNumber);
        row[kAddress]->setText(o.address);
        row[kPayment]->setText(o.payment);
        row[kPrepayment]->setText(o.prepayment.toGeneralText());
        row[kCharge]->setText(o.currentCharge.toGeneralText());
        model_->appendRow(row);
    }
}

void ShortfallPanel::clearList()
{
    // removeRows() keeps the columns, which clear() would drop too.
    model_->removeRows(0, model_->rowCount());
}

std::vector<qint64> ShortfallPanel::listedOrders() const
{
    std::vector<qint64> out;
    for (int row = 0; row < model_->rowCount(); ++row)
        out.push_back(model_->item(row, kOrder)->text().toLongLong());
    return out;
}

qint64 ShortfallPanel::currentOrder() const
{
    const int row = tiles_->currentRow();
    return row < 0 ? 0 : model_->item(row, kOrder)->text().toLongLong();
}

void ShortfallPanel::runOnCurrentOrder(QAction *command)
{
    // trigger() would ignore a disabled action by itself; returning here also keeps orderSelected
    // from being emitted for it.
    if (!command || !command->isEnabled())
        return;
    // The forms start from the order selected in the in-house list.
    if (const qint64 order = currentOrder())
        emit orderSelected(order);
    // Runs even with no current order; then no selection was announced beforehand.
    command->trigger();
}

bool ShortfallPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the parent still handles its own resize.
    return QFrame::eventFilter(watched, event);
}
