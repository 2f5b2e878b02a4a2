#pragma once

#include "admin/members/member_cards.h"
#include "common/ui/grid_print.h"

#include <QWidget>
#include <memory>

class CardTypeWindow;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class RecordRowsModel;
struct ProgramContext;

// "会员管理", the program's main window: the members of hyzl, the panel that
// adds one, the search by type, name, card number or issue date, and the
// printed list. It opens the card-type window over itself.
class MemberWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("会员管理");

    explicit MemberWindow(ProgramContext &context, QWidget *parent = nullptr);
    ~MemberWindow() override;

    // The buttons' steps.
    void addMember();
    void deleteCurrentMember();
    void search();
    void printList();
    void openCardTypes();

    // The list as the print button prints it.
    GridPrint gridPrint() const;
    // Where a print goes as a PDF when no printer is installed.
    CardTypeWindow *cardTypeWindow() const { return cardTypes_.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    // Closing the main window ends the program, with the windows over it.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *newAddPanel();
    QWidget *newSearchPanel();
    // Both type lists from hyklx, the first type chosen; a type still listed
    // stays chosen.
    void fillTypeLists();
    // Runs the search in force again, keeping the member of this card
    // current where it is listed.
    void reload(const QString &currentCard = {});
    void resetAddPanel();
    void closeCardTypes();
    MemberSearch typedSearch() const;

    ProgramContext &context_;
    RecordRowsModel *members_;
    QTableView *grid_;
    MemberSearch inForce_;
    std::unique_ptr<CardTypeWindow> cardTypes_;
    bool ending_ = false;

    QLineEdit *card_;
    QComboBox *type_;
    QDoubleSpinBox *discount_;
    QLineEdit *name_;
    QRadioButton *male_;
    QRadioButton *female_;
    QLineEdit *phone_;
    QLineEdit *address_;
    QComboBox *idType_;
    QLineEdit *idNumber_;
    QLineEdit *employer_;
    QLineEdit *remark_;

    QButtonGroup *searchBy_;
    QComboBox *searchType_;
    QLineEdit *searchName_;
    QLineEdit *searchCard_;
    QDateEdit *from_;
    QDateEdit *to_;
};
