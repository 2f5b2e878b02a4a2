#pragma once

#include "frontdesk/cashdesk/write_offs.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class DbSession;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class RecordGridView;
class RecordRowsModel;
struct FrontDeskContext;

// The page " 已核销签单、挂账、呆账 变更 " of TForm45: every business bill
// until a kind's radio button is chosen, then that kind's written-off bills
// with only its group enabled; "  变    更 " undoes the selected bill's
// write-off of that kind.
class WriteOffChangePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstLocateNumber = 10000;
    // The grid's columns of ywdzk, left to right.
    static const QStringList &columns();

    WriteOffChangePage(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~WriteOffChangePage() override;

    // The page's state each time the form is shown.
    void reset();

    RecordGridView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return rows_; }
    QRadioButton *radio(WriteOffKind kind) const { return kinds_[size_t(kind)].radio; }
    QGroupBox *group(WriteOffKind kind) const { return kinds_[size_t(kind)].group; }
    QSpinBox *locateNumber(WriteOffKind kind) const { return kinds_[size_t(kind)].number; }
    QCheckBox *syncCashBox(WriteOffKind kind) const { return kinds_[size_t(kind)].syncCash; }
    QLineEdit *reasonEdit() const { return reason_; }

    // The kind whose radio button is chosen; nothing while none is.
    std::optional<WriteOffKind> chosenKind() const;
    // The bills of the chosen kind, or all of them, with the first chosen.
    void relist();
    // The bills listed again when the page comes back into view: the chosen
    // bill stays chosen while listed (else none is) and what was typed stays.
    void refresh();
    // " 定 位 " of the kind's group.
    void locate(WriteOffKind kind);
    // "  变    更 " of the kind's group, on the selected bill.
    void change(WriteOffKind kind);
    // The ID of the bill in the current row; 0 when none is.
    qint64 selectedBill() const;

private:
    struct KindWidgets {
        QRadioButton *radio = nullptr;
        QGroupBox *group = nullptr;
        QSpinBox *number = nullptr;
        QCheckBox *syncCash = nullptr;
    };

    void kindChosen();
    // Lists the bills; the row of `keep` is chosen when listed, else none.
    void showBills(qint64 keep);

    DbSession &session_;
    FrontDeskContext &context_;
    RecordGridView *grid_;
    RecordRowsModel *rows_;
    QButtonGroup *radios_;
    std::array<KindWidgets, 3> kinds_{};   // by WriteOffKind
    QLineEdit *reason_;
    bool filling_ = false;
};
