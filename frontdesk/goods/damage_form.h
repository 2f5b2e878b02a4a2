#pragma once

#include "frontdesk/goods/stay_lines.h"

#include <QWidget>
#include <functional>

enum class CommitEnd;
class DbSession;
class MessageService;
class QLabel;
class QSpinBox;
class QTableWidget;

// "房间设施损坏赔偿登记查看": the damage lines of one in-house stay, priced
// from the breakables list, in whole yuan.
class TForm10 : public QWidget {
    Q_OBJECT
public:
    TForm10(DbSession &session, MessageService &messages, QWidget *parent = nullptr);

    // The stay whose lines the form shows from its next showing.
    void setStay(const StayKey &stay) { stay_ = stay; }
    const StayKey &stay() const { return stay_; }
    // Told the stay's damage total when the form closes.
    void setTotalHandler(std::function<void(qint64)> handler) { totalHandler_ = std::move(handler); }
    qint64 total() const { return total_; }

    // The buttons' steps.
    void addLine();
    void removeCurrentLine();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void reloadLines(qint64 currentId);
    void showLinesAfter(CommitEnd end, qint64 currentId);
    void showTotal(qint64 total);
    void takeAmountOf(int priceRow);

    DbSession &session_;
    MessageService &messages_;
    StayKey stay_;
    qint64 total_ = 0;
    std::function<void(qint64)> totalHandler_;
    QTableWidget *prices_;
    QTableWidget *lines_;
    QSpinBox *quantity_;
    QSpinBox *amount_;
    QLabel *totalLabel_;
};
