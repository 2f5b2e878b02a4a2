#pragma once

#include "common/ui/grid_print.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <vector>

class Clock;
class DbSession;
class MessageService;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// The shared message board: an entry for sending a note and the grid of
// notes as of the last reload. The front desk and catering both show it.
class MessageBoard : public QWidget {
    Q_OBJECT
public:
    // The captions are the owning window's operator and role captions, read
    // at each send, delete and clear.
    MessageBoard(DbSession &session, MessageService &messages, const Clock &clock,
                 std::function<QString()> operatorCaption, std::function<QString()> roleCaption,
                 QWidget *parent = nullptr);

    // Re-reads the notes. The note the operator chose stays chosen while it
    // is there; otherwise the newest is current.
    void reload();
    void send();
    // Deletes the chosen note, or the current one when none was chosen.
    void deleteCurrent();
    void clearAll();
    void printPreview();
    GridPrint gridPrint() const;
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // Column widths of the print.
    static constexpr int kTimeWidth = 139;
    static constexpr int kSenderWidth = 72;
    static constexpr int kKindWidth = 44;
    static constexpr int kTextWidth = 498;

private:
    // Makes `row` current without counting it as the operator's choice.
    void goToRow(int row);
    void choose(int row);
    int rowOf(qint64 id) const;
    QIcon kindIcon(const QString &storedKind) const;

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    std::function<QString()> operatorCaption_;
    std::function<QString()> roleCaption_;
    QLineEdit *entry_ = nullptr;
    QRadioButton *normal_ = nullptr;
    QRadioButton *urgent_ = nullptr;
    QTableWidget *grid_ = nullptr;
    std::vector<qint64> ids_;   // the grid's rows, in order
    // The note the operator picked (click, keys, 顶 端/底 端); 0 while the
    // board only follows the newest. Kept by ID, so a reload that adds or
    // drops rows does not move it.
    qint64 chosenId_ = 0;
    bool positioning_ = false;
    QString pdfFolder_;
};
