#pragma once

#include "common/ui/grid_print.h"
#include "frontdesk/cashdesk/write_offs.h"

#include <QStringList>
#include <QWidget>
#include <array>

class DbSession;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class RecordGridView;
class RecordRowsModel;
struct FrontDeskContext;

// What differs between the three write-off forms.
struct WriteOffFormKind {
    WriteOffKind kind;
    QString objectName;
    QString caption;
    QString panelCaption;
    std::array<QString, 3> radios;   // all, open, written off
    QString remarkLabel;
    QString printTitle;
    QString notFound;                // "定位" finds no such number
    QStringList columns;             // grid columns, left to right
    QStringList titles;              // their titles ("" keeps the name)
    QList<int> sumColumns;
    static const WriteOffFormKind &of(WriteOffKind kind);
};

// The write-off form of one kind of open amount: the kind's bills in a
// striped grid (five columns frozen, amounts summed), filtered by the radio
// buttons (and on the signed-bill form by signing unit), located by number
// or queried by date; "  核  销" settles the selected bill.
class WriteOffForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrozenColumns = 5;
    static constexpr int kFirstLocateNumber = 10000;
    static inline const QString kAllUnits = QStringLiteral("显示所有签单单位");

    WriteOffForm(WriteOffKind kind, DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~WriteOffForm() override;

    const WriteOffFormKind &kind() const { return kind_; }
    RecordGridView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return rows_; }
    QRadioButton *radio(int which) const { return radios_[size_t(which)]; }
    QSpinBox *locateNumber() const { return locate_; }
    // Query 0 by 结算日期, query 1 by K核销日期.
    QDateEdit *fromPicker(int query) const { return from_[size_t(query)]; }
    QDateEdit *toPicker(int query) const { return to_[size_t(query)]; }
    QLineEdit *remarkEdit() const { return remark_; }
    // Signed-bill form only (null otherwise).
    QComboBox *unitList() const { return units_; }
    QDoubleSpinBox *amountBox() const { return amount_; }

    // The bills of the chosen radio button (and unit).
    void relist();
    // "定位".
    void locate();
    // "   查  询" of a date row: 0 by 结算日期, 1 by K核销日期.
    void queryDates(int query);
    // "  核  销" on the selected bill.
    void writeOff();
    // What "    预览打印" prints: the grid as shown.
    GridPrint gridPrint() const;
    void printPreview();
    // The ID of the selected bill; 0 when none is.
    qint64 selectedBill() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    BillFilter currentFilter() const;
    void showBills(Table bills);
    void fillUnits();
    void unitTyped(const QString &text);
    void billSelected();

    const WriteOffFormKind &kind_;
    DbSession &session_;
    FrontDeskContext &context_;
    QGroupBox *panel_;
    RecordGridView *grid_;
    RecordRowsModel *rows_;
    std::array<QRadioButton *, 3> radios_{};
    QSpinBox *locate_;
    std::array<QDateEdit *, 2> from_{};
    std::array<QDateEdit *, 2> to_{};
    QLineEdit *remark_;
    QComboBox *units_ = nullptr;
    QDoubleSpinBox *amount_ = nullptr;
    QString pdfFolder_;
    bool filling_ = false;
};

// "呆账查询核销".
class TForm16 : public WriteOffForm {
    Q_OBJECT
public:
    TForm16(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr)
        : WriteOffForm(WriteOffKind::BadDebt, session, context, parent) {}
};

// "挂账查询核销".
class TForm17 : public WriteOffForm {
    Q_OBJECT
public:
    TForm17(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr)
        : WriteOffForm(WriteOffKind::OnAccount, session, context, parent) {}
};

// "签单客户核销".
class TForm18 : public WriteOffForm {
    Q_OBJECT
public:
    TForm18(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr)
        : WriteOffForm(WriteOffKind::SignedBill, session, context, parent) {}
};
