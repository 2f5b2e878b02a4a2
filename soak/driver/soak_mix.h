#pragma once

#include "common/money/cash_ledger.h"
#include "soak/driver/soak_hotel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class DbSession;
class ServerClock;
struct CleanRoom;

// How one operation of the mix ended, as a desk would see it.
struct SoakStep {
    enum class End {
        Done,
        Failed,       // the operation refused or failed with a message the desk shows
        Unexpected,   // a message no desk shows (a raw database error, say): the run fails
        Nothing,      // nothing to do (no clean room, no order in house)
    };
    QString kind;
    End end = End::Done;
    QString message;   // Failed, Unexpected: what the desk shows; Nothing: why
    QString cause = {};   // Failed: what lay behind it where known ("deadlock", a race key's name)
};

// What a form shows for an operation that threw `error`: `failedText`, the
// form's own failure message, or the error's own text where the form has
// none (see CommittingStep). Known is false for a text no desk shows (a
// raw database error where the form shows the error's text, or, behind a
// form's "数据有错," text, a cause other than a lost connection, a busy or
// deadlocked database or a race that one of the known unique rules ended;
// an error that is no database error, such as stay data that cannot be
// read).
struct ShownFailure {
    QString message;
    bool known = false;
    QString cause = {};   // what lay behind it, where known
};
ShownFailure ShownFailureOf(const std::exception &error, const QString &failedText);

// The step of `kind` that ended on `error`, as its form shows it.
SoakStep FailedStep(const QString &kind, const std::exception &error, const QString &failedText);

// One workstation of the soak: its own connection, operator and holds,
// doing operations drawn from `seed`.
class SoakWorkstation {
public:
    // `only` limits the mix to those kinds (all when empty).
    SoakWorkstation(DbSession &session, const SoakHotel &hotel, int index, quint64 seed,
                    const QStringList &only = {});
    ~SoakWorkstation();

    // What a desk does when it starts: its board refresh frees the rooms
    // that its forms held before it died.
    void recover();
    // One operation drawn from the mix.
    SoakStep runOne();
    // Every kind of the mix, by name.
    static QStringList kinds();

private:
    struct Kind {
        QString name;
        int weight;
        std::function<SoakStep(SoakWorkstation &)> run;
    };
    static const std::vector<Kind> &mix();

    SoakStep checkIn();
    SoakStep addRoom();
    SoakStep roomChange();
    SoakStep topUp();
    SoakStep goodsLine();
    SoakStep goodsReturn();
    SoakStep damageLine();
    SoakStep deskSale();
    SoakStep checkOut();
    SoakStep handover();
    SoakStep handIn();
    SoakStep audit();
    SoakStep recompute();
    SoakStep boardRefresh();
    SoakStep boardCommand();
    SoakStep cleaning();
    SoakStep extraCharge();
    SoakStep adjustment();
    SoakStep goodsAdjustment();
    SoakStep writeOff();
    SoakStep reservation();

    CashStamp stamp() const;
    QString holder(const QString &form) const;
    // The soak's rooms in 清洁, by room number.
    std::vector<CleanRoom> cleanRooms();
    // The soak's clean rooms, shuffled; up to `count` held for `holderName`.
    QStringList holdCleanRooms(int count, const QString &holderName);
    // Gives a closed form's rooms back, as the form does when it closes.
    void releaseHolds(const QString &holderName);
    int pick(int count);
    int between(int low, int high);

    DbSession &session_;
    SoakHotel hotel_;
    int index_;
    QString workstation_;
    QString operatorName_;
    std::mt19937_64 random_;
    std::unique_ptr<ServerClock> leaseClock_;
    std::vector<Kind> mix_;
};
