#pragma once

#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/inhouse/card_reissue.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

struct FrontDeskContext;
class DbSession;
class DetailPanel;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class TileGrid;

// "续住＆补刷客人卡": writes a further guest card for an occupied room
// (logged in bkjl) and lengthens a room's planned stay.
class TForm56 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("续住＆补刷客人卡");
    static inline const QString kRoomListCaption = QStringLiteral("请点选需要补刷卡的有客房间：                  ");

    explicit TForm56(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm56() override;

    // Run when the form closes, so the board shows the rooms as they are.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // The card encoder; the program's own unless a test gives one.
    void setCardMachine(TRWMachine *machine) { cardMachine_.use(machine); }

    // " 刷 卡 &S" and a double-click on a room.
    void writeCard();
    // " 续 住 &Z".
    void extendStay();

    QStringList listedRooms() const;
    // The stay of the current tile; nothing when the list is empty or the
    // room has no in-house row.
    std::optional<OccupiedStay> selectedStay() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Listed {
        QString room;
        std::optional<OccupiedStay> stay;
    };
    DbSession *server();
    void listRooms();
    void showStay(int row);

    FrontDeskContext &context_;
    std::function<void()> boardReload_;
    FormCardMachine cardMachine_;
    std::vector<Listed> rooms_;

    TileGrid *tiles_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    DetailPanel *details_ = nullptr;
    QComboBox *reason_ = nullptr;
    QSpinBox *more_ = nullptr;
};
