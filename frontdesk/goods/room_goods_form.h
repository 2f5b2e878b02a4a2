#pragma once

#include "common/money/amount.h"
#include "frontdesk/goods/stay_lines.h"

#include <QWidget>
#include <functional>

enum class CommitEnd;
class DbSession;
class MessageService;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;

// "房间消费商品登记查看": the goods lines of one in-house stay, added from
// the room goods catalogue (whose stock they take) and removed again.
class TForm9 : public QWidget {
    Q_OBJECT
public:
    TForm9(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The stay whose lines the form shows from its next showing.
    void setStay(const StayKey &stay) { stay_ = stay; }
    const StayKey &stay() const { return stay_; }
    // Told the stay's goods total when the form closes.
    void setTotalHandler(std::function<void(Amount)> handler) { totalHandler_ = std::move(handler); }
    Amount total() const { return total_; }

    // The buttons' steps.
    void addLine();
    void removeCurrentLine();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Read the catalogue (stock changes with every line) and the stay's lines
    // again, keeping the row of the ID current where it is listed.
    void reloadCatalogue(qint64 currentId);
    void reloadLines(qint64 currentId);
    void showLinesAfter(CommitEnd end);
    void showTotal(Amount total);
    void takePriceOf(int catalogueRow);

    DbSession &session_;
    MessageService &messages_;
    StayKey stay_;
    Amount total_;
    std::function<void(Amount)> totalHandler_;
    QTableWidget *catalogue_;
    QTableWidget *lines_;
    QSpinBox *quantity_;
    QDoubleSpinBox *unitPrice_;
    QLabel *totalLabel_;
};
