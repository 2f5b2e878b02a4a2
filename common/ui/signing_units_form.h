#pragma once

#include <QWidget>

class DbSession;
class MessageService;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "签单单位设置": the signing units of qddw. The front desk and catering
// open the same form.
class TForm11 : public QWidget {
    Q_OBJECT
public:
    TForm11(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The add and delete buttons' steps.
    void addUnit();
    void deleteCurrentUnit();
    // Reads qddw again, keeping the unit of this ID current where it is listed.
    void reload(qint64 currentId = 0);

protected:
    void showEvent(QShowEvent *event) override;

private:
    DbSession &session_;
    MessageService &messages_;
    QTableWidget *grid_;
    QLineEdit *name_;
    QLineEdit *code_;
    QSpinBox *rate_;
};
