#pragma once

#include "common/ui/record_query_form.h"
#include "frontdesk/queries/cleaning_records.h"

#include <memory>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TForm66;
struct FrontDeskContext;

// The cleaning records query: one cleaner's cleanings in a span of days,
// listed, printed, and corrected one row per supervisor confirmation. The
// correction panel is bound to the row it was filled from; saving writes
// that row and closes the panel.
class TForm69 : public RecordQueryForm {
    Q_OBJECT
public:
    static RecordQueryDescription Description();

    TForm69(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm69() override;

    QComboBox *cleanerBox() const { return cleaner_; }
    QWidget *editPanel() const { return panel_; }
    TForm66 &confirmation() const { return *confirmation_; }
    // The bj row a save would write; 0 while the panel is closed.
    qint64 boundRecord() const { return bound_ ? bound_->id : 0; }

    // The chosen cleaner's cleanings strictly inside the picked days.
    void runQuery() override;
    // " 修  改 ": asks a supervisor for the selected row.
    void askToCorrect();
    // " 确定修改 ".
    void saveCorrection();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int selectedRow() const;
    // False, with its message, when the row cannot be read.
    bool fillPanel(qint64 id);
    void showInPanel(const CleaningRecord &record);
    void closePanel();
    // Lists the rows the grid showed again, so a corrected row shows its
    // new values and stays listed until the next query.
    void relist(qint64 selectId);

    DbSession &session_;
    FrontDeskContext &context_;
    std::unique_ptr<TForm66> confirmation_;
    QComboBox *cleaner_;
    QWidget *panel_;
    QComboBox *panelCleaner_;
    QLineEdit *room_;
    QLineEdit *cleanedAt_;
    QDoubleSpinBox *fee_;
    QLineEdit *remark_;
    QStringList cleanerNames_;
    // The row as the panel was filled from it.
    std::optional<CleaningRecord> bound_;
    bool queried_ = false;
};
