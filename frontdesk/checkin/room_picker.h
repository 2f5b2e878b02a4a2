#pragma once

#include "frontdesk/checkin/check_in_draft.h"

#include <QWidget>
#include <functional>

struct FrontDeskContext;
class DbSession;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class TileGrid;

// The rooms a form opens: the clean rooms with their quick entry, the price
// panel with move in and move out, and the rooms picked. A picked room is
// held (开房中) for the form's holder until it is moved out, confirmed or
// the form ends the picking.
class RoomPicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString &kNegativeRate = CheckInMessage::kNegativeRate;
    static inline const QString kPickedAlready = QStringLiteral("此房间已在右边的开房列表中!");
    static inline const QString kHeldElsewhere = QStringLiteral("此房间正在其他窗口开房中!");

    // What differs between the forms that pick rooms.
    struct Hooks {
        // The holder the rooms are held for.
        std::function<QString()> holder;
        // Asked before a room is held: the message refusing it, or empty.
        std::function<QString()> moveInRefusal;
        // The payment way the work list's prepayment proposal follows.
        std::function<QString()> paymentWay;
        // After a room was moved in or out (room states changed).
        std::function<void()> pickedChanged;
    };

    RoomPicker(FrontDeskContext &context, const QString &pickedCaption, QWidget *parent = nullptr);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // A fresh start when the form is shown: the form's leftover holds
    // released, an empty work list, daily billing at rate 100 and the clean
    // rooms with `currentRoom` (or the first) current.
    void start(Amount defaultDeposit, const QString &currentRoom);
    // Releases every room held for the form and empties the work list.
    void finish();
    // Daily billing again (the form closes).
    void setDaily() { setHourly(false); }

    void moveIn();
    void moveOut();
    // Takes rooms the form no longer holds off the work list (their hold
    // ran out and was freed, or another desk took them), leaving the rest.
    void dropLostRooms(const QStringList &rooms);

    const CheckInWorkList &workList() const { return workList_; }

    // A rate the form decided (a member's discount, payment way): the price
    // follows as if it was typed.
    void setRate(int rate);
    // A signing unit's rate: the daily price of the current room at that rate.
    void applyUnitRate(int rate);

    QListView *cleanView() const;
    QListView *pickedView() const;
    QPushButton *moveInButton() const { return moveIn_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbSession *server();
    QGroupBox *buildRoomPanel(const QString &caption, TileGrid *&tiles, const QString &name);
    QWidget *buildPricePanel();
    void wire();

    void listCleanRooms(const QString &current);
    void showPickedRooms();
    const CleanRoom *currentCleanRoom() const;
    void showStandardPrice();
    void setAgreedPrice(Amount price);
    void reprice(bool hourlyBase);
    void setHourly(bool hourly);
    void quickEntryChanged(const QString &text);
    void showQuickEntry();
    void agreedPriceTyped();
    void rateTyped();
    void pickedChanged();

    FrontDeskContext &context_;
    Hooks hooks_;
    CheckInWorkList workList_;
    std::vector<CleanRoom> cleanRooms_;
    int settingFields_ = 0;   // > 0 while the picker itself writes its fields
    int listing_ = 0;         // > 0 while the clean rooms are listed again

    TileGrid *cleanTiles_ = nullptr;
    QStandardItemModel *cleanModel_ = nullptr;
    QLineEdit *quickEntry_ = nullptr;
    TileGrid *pickedTiles_ = nullptr;
    QStandardItemModel *pickedModel_ = nullptr;

    QLabel *standardPrice_ = nullptr;
    QDoubleSpinBox *agreedPrice_ = nullptr;
    QSpinBox *plannedStay_ = nullptr;
    QLabel *stayUnit_ = nullptr;
    QCheckBox *hourly_ = nullptr;
    QSpinBox *rate_ = nullptr;
    QPushButton *moveIn_ = nullptr;
    QPushButton *moveOut_ = nullptr;
};
