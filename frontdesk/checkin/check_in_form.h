#pragma once

#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/stay/guest_file.h"

#include <QWidget>
#include <functional>
#include <memory>

struct FrontDeskContext;
class DbSession;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class RegionLookup;
class TileGrid;
class TRWMachine;

// "入住登记": one guest into one to seven clean rooms under one new order.
// The rooms picked are held for this form (开房中) until they are moved out,
// confirmed or the form closes.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("入住登记");
    static inline const QString kCloseQuestion = QStringLiteral("确定要关闭入住登记窗口?");
    static inline const QString kNegativeRate = QStringLiteral("折扣率不能为负数！    ");
    static inline const QString kPickedAlready = QStringLiteral("此房间已在右边的开房列表中!");
    static inline const QString kHeldElsewhere = QStringLiteral("此房间正在其他窗口开房中!");
    static inline const QString kSevenRooms =
        QStringLiteral("每一业务单最多只能开七间房,如果房间数多于七间,请分单开房!");
    static inline const QString kChoosePayment = QStringLiteral("请选择付款方式!");
    static inline const QString kPrintQuestion = QStringLiteral("入住登记成功,是否打印客人入住单?");

    explicit TForm5(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm5() override;

    // Asked at each show: the clean room current on the main window's board.
    void setBoardSelection(std::function<QString()> currentCleanRoom) { boardSelection_ = std::move(currentCleanRoom); }
    // Run whenever the room states may have changed, so the board shows them.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // The card encoder; the program's own unless a test gives one.
    void setCardMachine(TRWMachine *machine) { cardMachine_ = machine; }
    // Where printed sheets go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // The holder its rooms are recorded under.
    QString holder() const;

    // The buttons' steps.
    void moveIn();
    void moveOut();
    void confirm();

    const CheckInWorkList &workList() const { return workList_; }
    // The order number shown in the guest panel's caption.
    qint64 shownOrder() const { return counter_.nextOrder; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbSession *server();
    QWidget *buildGuestPanel();
    QWidget *buildPricePanel();
    QGroupBox *buildRoomPanel(const QString &caption, TileGrid *&tiles, const QString &name);
    void buildHistoryPopup();
    void wire();
    void wireEnterChain();

    void resetGuestFields();
    void listCleanRooms(const QString &current);
    void showPickedRooms();
    const CleanRoom *currentCleanRoom() const;
    void showStandardPrice();
    void setAgreedPrice(Amount price);
    void setRate(int rate);
    void reprice(bool hourlyBase);
    void setHourly(bool hourly);

    void paymentWayChanged(const QString &way);
    void signingUnitTextChanged(const QString &text);
    void numberChanged(const QString &text);
    void idNumberChanged(const QString &text);
    void nameChanged(const QString &text);
    void chooseHistoryRow();
    void quickEntryChanged(const QString &text);
    void showQuickEntry();
    void agreedPriceTyped();
    void rateTyped();

    CheckInInput input() const;
    void afterCommit(const CheckInResult &result);
    void reloadBoard();

    FrontDeskContext &context_;
    std::function<QString()> boardSelection_;
    std::function<void()> boardReload_;
    std::unique_ptr<RegionLookup> regions_;
    std::unique_ptr<TRWMachine> ownCardMachine_;
    TRWMachine *cardMachine_ = nullptr;
    QString pdfFolder_;

    CheckInCounter counter_;
    CheckInWorkList workList_;
    std::vector<CleanRoom> cleanRooms_;
    bool confirmed_ = false;
    bool closing_ = false;
    int settingFields_ = 0;   // > 0 while the form itself writes its fields
    int listing_ = 0;         // > 0 while the clean rooms are listed again

    QGroupBox *guestPanel_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *idType_ = nullptr;
    QLineEdit *idNumber_ = nullptr;
    QComboBox *sex_ = nullptr;
    QComboBox *origin_ = nullptr;
    QComboBox *kind_ = nullptr;
    QLineEdit *address_ = nullptr;
    QLineEdit *remark_ = nullptr;
    QComboBox *payment_ = nullptr;
    QLabel *prepaymentLabel_ = nullptr;
    QDoubleSpinBox *prepayment_ = nullptr;
    QLabel *prepaymentUnit_ = nullptr;
    QComboBox *signingUnit_ = nullptr;
    QLabel *bankLabel_ = nullptr;
    QComboBox *bank_ = nullptr;
    QLabel *numberLabel_ = nullptr;
    QLineEdit *number_ = nullptr;
    QWidget *history_ = nullptr;
    QTableView *historyView_ = nullptr;
    QStandardItemModel *historyModel_ = nullptr;
    std::vector<GuestRecord> historyRows_;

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
    QPushButton *confirm_ = nullptr;
};
