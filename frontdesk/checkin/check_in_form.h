#pragma once

#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/stay/guest_file.h"

#include <QWidget>
#include <functional>
#include <memory>

struct FrontDeskContext;
class DbSession;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class RegionLookup;
class RoomPicker;

// "入住登记": one guest into one to seven clean rooms under one new order.
// The rooms picked are held for this form (开房中) until they are moved out,
// confirmed or the form closes.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("入住登记");
    static inline const QString kCloseQuestion = QStringLiteral("确定要关闭入住登记窗口?");
    static const QString &kNegativeRate;
    static const QString &kPickedAlready;
    static const QString &kHeldElsewhere;
    static inline const QString kSevenRooms =
        QStringLiteral("每一业务单最多只能开七间房,如果房间数多于七间,请分单开房!");
    static inline const QString kChoosePayment = QStringLiteral("请选择付款方式!");
    // The question after the commit names the order number stored, which
    // another desk's check-in may have moved past the one shown.
    static QString printQuestion(qint64 stored, qint64 shown);

    explicit TForm5(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm5() override;

    // Asked at each show: the clean room current on the main window's board.
    void setBoardSelection(std::function<QString()> currentCleanRoom) { boardSelection_ = std::move(currentCleanRoom); }
    // Run whenever the room states may have changed, so the board shows them.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // The card encoder; the program's own unless a test gives one.
    void setCardMachine(TRWMachine *machine) { cardMachine_.use(machine); }
    // Where printed sheets go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // The holder its rooms are recorded under.
    QString holder() const;

    // The buttons' steps.
    void moveIn();
    void moveOut();
    void confirm();

    const CheckInWorkList &workList() const;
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
    void buildHistoryPopup();
    void wire();
    void wireEnterChain();

    void resetGuestFields();
    void showProposal();

    void paymentWayChanged(const QString &way);
    void signingUnitTextChanged(const QString &text);
    void numberChanged(const QString &text);
    void idNumberChanged(const QString &text);
    void nameChanged(const QString &text);
    void chooseHistoryRow();

    CheckInInput input() const;
    void afterCommit(const CheckInResult &result);
    void reloadBoard();

    FrontDeskContext &context_;
    std::function<QString()> boardSelection_;
    std::function<void()> boardReload_;
    std::unique_ptr<RegionLookup> regions_;
    FormCardMachine cardMachine_;
    QString pdfFolder_;

    CheckInCounter counter_;
    bool confirmed_ = false;
    bool closing_ = false;
    int settingFields_ = 0;   // > 0 while the form itself writes its fields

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

    RoomPicker *picker_ = nullptr;
    QPushButton *confirm_ = nullptr;
};
