#pragma once

#include "frontdesk/stay/stay_charge_recompute.h"

#include <QFrame>
#include <vector>

class Clock;
class DbSession;
class DetailPanel;
class MessageService;
class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;
class StatusCaptions;
class TileGrid;
struct BoardOrder;

// The main window's list of cash orders whose prepayment no longer covers
// their room charge: tiles of the short orders, their details, and the two
// buttons that recompute. Hidden until a check finds short orders; while
// shown it covers its parent (the board area).
class ShortfallPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString kNote =
        QStringLiteral("下列房间客人(现金客户)所预交的费用不足，请通知客人续费！详细费用请查询在住客人列表。");
    static inline const QString kCloseCaption = QStringLiteral("  关 闭 审 核 窗 口  &C");
    static inline const QString kNextPeriodCaption = QStringLiteral("    即将费用不足客人预审提醒");

    // The recomputes charge up to the business date and time of `captions`.
    ShortfallPanel(DbSession &session, MessageService &messages, const StatusCaptions &captions, const Clock &clock,
                   QWidget *parent = nullptr);

    // The window's commands: top-up on a tile's double-click, add room on a
    // detail text's. A disabled command does nothing.
    void setCommands(QAction *topUp, QAction *addRoom);

    enum class Reveal { Always, WhenAny };
    // Recomputes the stay charges in `mode`, lists the short orders and
    // shows the panel (always, or only when some order is short). False
    // when the recompute failed; its message is shown and nothing changes.
    bool check(ChargeMode mode, Reveal reveal);
    // check() in two steps, for a caller that reads the in-house orders
    // anyway: the recompute (throws on failure, nothing shown), then the
    // list from orders read after it (those flagged short are listed).
    void recompute(ChargeMode mode);
    void showShortOrders(const std::vector<BoardOrder> &inHouse, Reveal reveal);
    // The close button: a current recompute, the list emptied, hidden.
    void closeCheck();

    TileGrid *tiles() const { return tiles_; }
    DetailPanel *detail() const { return detail_; }
    QPushButton *closeButton() const { return closeButton_; }
    QPushButton *nextPeriodButton() const { return nextPeriodButton_; }
    std::vector<qint64> listedOrders() const;
    qint64 currentOrder() const;    // 0 when none is listed

signals:
    // The panel's buttons rewrote the stored charges; the board reloads.
    void chargesRecomputed();
    // The order under the cursor, for the in-house list the forms read.
    void orderSelected(qint64 order);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listShortOrders(const std::vector<BoardOrder> &orders);
    void clearList();
    void runOnCurrentOrder(QAction *command);

    DbSession &session_;
    MessageService &messages_;
    const StatusCaptions &captions_;
    const Clock &clock_;
    QStandardItemModel *model_;
    TileGrid *tiles_;
    DetailPanel *detail_;
    QPushButton *closeButton_;
    QPushButton *nextPeriodButton_;
    QAction *topUp_ = nullptr;
    QAction *addRoom_ = nullptr;
};
