#pragma once

#include <QWidget>

class DbSession;
class MessageService;
class QDoubleSpinBox;
class QLineEdit;
class QTableView;
class RecordRowsModel;

// "房间类型设置": the room types of fjlx with their day and hourly prices.
class RoomTypeForm : public QWidget {
    Q_OBJECT
public:
    RoomTypeForm(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The buttons' steps.
    void addOrChange();
    void deleteCurrentType();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Rereads the grid, keeping the type of this name current where listed.
    void reload(const QString &currentName = {});
    void loadRow(int row);

    DbSession &session_;
    MessageService &messages_;
    RecordRowsModel *types_;
    QTableView *grid_;
    QLineEdit *name_;
    QDoubleSpinBox *dayPrice_;
    QDoubleSpinBox *hourPrice_;
};
