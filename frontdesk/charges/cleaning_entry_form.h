#pragma once

#include "frontdesk/charges/cleaning_registration.h"

#include <QWidget>
#include <functional>

class DbSession;
class QComboBox;
class QLabel;
class QLineEdit;
struct FrontDeskContext;

// What both cleaning registrations ask: the cleaner (role 服务员), a remark
// and the confirmation. Each show refills the cleaners and resets the
// remark; a registration closes the form and refreshes the board.
class CleaningEntryForm : public QWidget {
    Q_OBJECT
public:
    // Run after a registration, so the board shows and counts the rooms anew.
    void setBoardRefresh(std::function<void()> refresh) { boardRefresh_ = std::move(refresh); }
    // " 确定登记 ": true when the cleaning was registered.
    bool confirm();

protected:
    CleaningEntryForm(FrontDeskContext &context, const QString &objectName, const QString &caption);

    // Reads what the form registers, at each show.
    virtual void takeRooms(DbSession &session) = 0;
    virtual CleaningResult registerCleaning(DbSession &session, const CleaningEntry &entry) = 0;
    // The rooms as the form lists them.
    void showRooms(const QStringList &rooms);

    void showEvent(QShowEvent *event) override;

    FrontDeskContext &context_;

private:
    std::function<void()> boardRefresh_;
    QLabel *rooms_;
    QComboBox *cleaners_;
    QLineEdit *remark_;
};
