#pragma once

#include <QWidget>
#include <functional>
#include <optional>

struct FrontDeskContext;
class DbSession;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class RecordRowsModel;
class TileGrid;

// "预订管理": the valid reservations as tiles, the current one's fields and
// its reserved room types.
class TForm15 : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, New, Modify };

    explicit TForm15(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm15() override;

    // Asked each time the form is shown: the name of the reservation current
    // on the main window's reservation tab, made current here.
    void setBoardSelection(std::function<QString()> currentName) { boardSelection_ = std::move(currentName); }

    // The buttons' steps.
    void startNew();
    void startModify();
    void confirm();
    void deleteReservation();
    void addRoomType();
    void deleteRoomType();

    Mode mode() const { return mode_; }
    // The reservation whose fields and room types are shown.
    std::optional<qint64> currentNumber() const { return current_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbSession *server();
    // Lists the valid reservations again, making `keep` current when it is
    // listed, else the first; the fields are left as they are unless the
    // current reservation changes.
    void reload(std::optional<qint64> keep);
    void showCurrent(int row);
    void showRoomTypes();
    void clearFields();
    void setFieldsEditable(bool editable);
    void showStamp();
    // Shows an operation's refusal; one for a reservation another desk
    // deleted also lists the valid reservations again.
    void showRefusal(const QString &message);

    FrontDeskContext &context_;
    std::function<QString()> boardSelection_;
    Mode mode_ = Mode::Browse;
    std::optional<qint64> current_;
    QString registeredBy_;
    QString registeredAt_;

    TileGrid *tiles_;
    QStandardItemModel *tileModel_;
    QLineEdit *number_;
    QLineEdit *name_;
    QLineEdit *phone_;
    QLineEdit *address_;
    QLineEdit *remark_;
    QLabel *clerk_;
    QLabel *registered_;
    QPushButton *confirm_;
    QTableView *typeView_;
    RecordRowsModel *typeModel_;
    QComboBox *roomType_;
    QSpinBox *count_;
    QLineEdit *price_;
    QDateTimeEdit *arrival_;
    QDateTimeEdit *departure_;
};
