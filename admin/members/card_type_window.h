#pragma once

#include <QWidget>

class QLineEdit;
class QTableView;
class RecordRowsModel;
struct ProgramContext;

// "会员类型设置": the card types of hyklx, opened over the member window.
class CardTypeWindow : public QWidget {
    Q_OBJECT
public:
    explicit CardTypeWindow(ProgramContext &context, QWidget *parent = nullptr);

    // The buttons' steps.
    void addType();
    void deleteCurrentType();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reads hyklx again, the row of this ID current where it is listed.
    void reload(qint64 currentId = 0);

    ProgramContext &context_;
    RecordRowsModel *types_;
    QTableView *grid_;
    QLineEdit *type_;
};
