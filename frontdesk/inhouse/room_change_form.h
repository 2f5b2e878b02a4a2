#pragma once

#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/inhouse/room_change.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

struct FrontDeskContext;
class DbSession;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class TileGrid;

// "换房登记": moves one in-house room stay to a clean room. Stays open after
// a change, so several can be made in a row.
class TForm12 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("换房登记");
    static inline const QString kDailyUnit = QStringLiteral("元/天");
    static inline const QString kHourlyUnit = QStringLiteral("元/小时");
    // The unit as a click on a clean room writes it.
    static inline const QString kDailyUnitPicked = QStringLiteral("元/天  ");
    static inline const QString kHourlyUnitPicked = QStringLiteral("元/小时 ");

    explicit TForm12(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm12() override;

    // Asked at each show: the occupied and the clean room current on the
    // main window's board.
    void setBoardSelection(std::function<QString()> currentOccupiedRoom, std::function<QString()> currentCleanRoom)
    {
        boardOccupied_ = std::move(currentOccupiedRoom);
        boardClean_ = std::move(currentCleanRoom);
    }
    // Run when the form closes, so the board shows the rooms as they are.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // The card encoder; the program's own unless a test gives one.
    void setCardMachine(TRWMachine *machine) { cardMachine_.use(machine); }

    // "  换  房  ".
    void changeRoom();

    const std::vector<InHouseRoomStay> &stays() const { return stays_; }
    const std::vector<CleanRoom> &cleanRooms() const { return cleanRooms_; }
    // The two sides of the change as selected now; null when none.
    const InHouseRoomStay *currentStay() const;
    const CleanRoom *currentCleanRoom() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbSession *server();
    QWidget *buildList(const QString &caption, const QString &name, QTableView *&grid, TileGrid *&tiles,
                       QStandardItemModel *&model);
    void keepInStep(QTableView *grid, TileGrid *tiles);
    void listRooms(const QString &occupied, const QString &clean);
    void proposePrice(const QString &dailyUnit, const QString &hourlyUnit);
    void cleanRoomPicked();
    void issueCard(DbSession &session, qint64 order, const QString &newRoom);

    FrontDeskContext &context_;
    std::function<QString()> boardOccupied_;
    std::function<QString()> boardClean_;
    std::function<void()> boardReload_;
    FormCardMachine cardMachine_;

    std::vector<InHouseRoomStay> stays_;
    std::vector<CleanRoom> cleanRooms_;
    int listing_ = 0;   // > 0 while the lists are filled

    QStandardItemModel *occupiedModel_ = nullptr;
    QTableView *occupiedGrid_ = nullptr;
    TileGrid *occupiedTiles_ = nullptr;
    QStandardItemModel *cleanModel_ = nullptr;
    QTableView *cleanGrid_ = nullptr;
    TileGrid *cleanTiles_ = nullptr;
    QDoubleSpinBox *newPrice_ = nullptr;
    QLabel *priceUnit_ = nullptr;
    QRadioButton *toClean_ = nullptr;
    QRadioButton *toCleaning_ = nullptr;
    QPushButton *change_ = nullptr;
};
