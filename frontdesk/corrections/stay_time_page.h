#pragma once

#include "frontdesk/corrections/stay_time_corrections.h"

#include <QString>
#include <QWidget>

class DbSession;
enum class CommitEnd;
class QLabel;
class QLineEdit;
class QSpinBox;
class RecordGridView;
class RecordRowsModel;
struct FrontDeskContext;

// The page " 入住时间、退房时间调整 " of TForm45: settled room lines get
// their check-in or check-out corrected, in-house rooms their check-in.
// Dates and times are typed as text; the corrections refuse what does not
// read, so the page passes the texts as they are.
class StayTimePage : public QWidget {
    Q_OBJECT
public:
    enum class Group { Settled, InHouse };

    static constexpr int kFirstLocateNumber = 10000;
    static inline const QString kSettledNotFound =
        QStringLiteral("在已退房间中查无此业务单号,请查证后重新输入!          ");
    static inline const QString kInHouseNotFound = QStringLiteral("在住房间中查无此业务单号,请查证后重新输入!       ");

    StayTimePage(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~StayTimePage() override;

    // The page's state each time the form is shown.
    void reset();

    QLineEdit *remarkEdit() const { return remark_; }
    RecordGridView *grid(Group group) const { return of(group).grid; }
    RecordRowsModel *rows(Group group) const { return of(group).rows; }
    QSpinBox *locateNumber(Group group) const { return of(group).number; }
    QLabel *captionLine(Group group) const { return of(group).caption; }
    QLineEdit *checkInDate(Group group) const { return of(group).inDate; }
    QLineEdit *checkInTime(Group group) const { return of(group).inTime; }
    // The settled group only.
    QLineEdit *checkOutDate() const { return settled_.outDate; }
    QLineEdit *checkOutTime() const { return settled_.outTime; }

    // The group's rows read again; the row of `keep` (an ID) stays chosen
    // when still listed, else the first row is.
    void relist(Group group, qint64 keep = 0);
    // Both groups listed again when the page comes back into view: each
    // chosen row stays chosen while listed, with what was typed for it.
    void refresh();
    // "    查  询   " of a group: chooses the first row of the typed order.
    void locate(Group group);
    // "   调    整 " of the settled group's check-in or check-out row.
    void correctSettled(SettledTime which);
    // "   调    整 " of the in-house group.
    void correctInHouse();
    // The ID of the group's chosen row; 0 when none is.
    qint64 chosenRow(Group group) const;

private:
    struct GroupWidgets {
        RecordGridView *grid = nullptr;
        RecordRowsModel *rows = nullptr;
        QSpinBox *number = nullptr;
        QLabel *caption = nullptr;
        QLineEdit *inDate = nullptr;
        QLineEdit *inTime = nullptr;
        QLineEdit *outDate = nullptr;   // settled only
        QLineEdit *outTime = nullptr;
    };

    const GroupWidgets &of(Group group) const { return group == Group::Settled ? settled_ : inHouse_; }
    QWidget *buildGroup(Group group);
    void chooseRow(Group group, int row);
    void rowChosen(Group group);
    void corrected(Group group, qint64 id, CommitEnd end, const StayTimeCorrectionResult &result);

    DbSession &session_;
    FrontDeskContext &context_;
    QLineEdit *remark_;
    GroupWidgets settled_;
    GroupWidgets inHouse_;
};
