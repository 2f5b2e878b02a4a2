#pragma once

#include <QWidget>

class DbSession;
class MessageService;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordRowsModel;

// "客房基础设置": the rooms of kfztk, with their types from fjlx.
class RoomSettingsForm : public QWidget {
    Q_OBJECT
public:
    RoomSettingsForm(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The buttons' steps.
    void save();
    void deleteCurrentRoom();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadTypes();
    // Rereads the grid, keeping the room of this number current where listed.
    void reloadRooms(const QString &currentNumber = {});
    void loadRow(int row);
    void chooseType(int index);
    // The first listed type with its prices; none and 0 when there is none.
    void showFirstType();
    void showState(const QString &state);
    void resetForNextRoom();

    DbSession &session_;
    MessageService &messages_;
    RecordRowsModel *rooms_;
    QTableView *grid_;
    QLineEdit *number_;
    QComboBox *type_;
    QDoubleSpinBox *dayPrice_;
    QDoubleSpinBox *hourPrice_;
    QComboBox *state_;
    QLabel *statePicture_;
    QLineEdit *code_;
    QLineEdit *cardParameter_;
    QDoubleSpinBox *cleaningPay_;
    QPushButton *saveButton_;
};
