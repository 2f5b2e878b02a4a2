#pragma once

#include "admin/staffrights/initial_passwords.h"
#include "common/security/operator_account.h"
#include "common/security/secret_store.h"

#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
struct ProgramContext;

// "员工权限设置": the operator accounts of czyglk, each one's 42 flags, and
// the add, delete and restore steps. The program's main window; closing it
// ends the program.
class StaffRightsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("员工权限设置");

    StaffRightsWindow(ProgramContext &context, SecretStore secrets, QWidget *parent = nullptr);

    // The buttons' steps.
    void addOperator();
    void deleteCurrentOperator();
    void restoreDefaults();
    void setInitialPassword();
    // Reads czyglk again, keeping the account of that 用户名 current where
    // it is listed (else the first).
    void reload(const QString &currentUser = QString());
    // 用户名 of the grid's current account; empty when there is none.
    QString currentUser() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showFlags();
    void saveFlags();
    void keepRoleKnown(const QString &text);
    // Asks for the initial password of `kind` and stores it; false on cancel.
    bool askInitialPassword(InitialPasswordKind kind, const QString &reason);
    InitialPasswords initialPasswords(DbSession &session) const;
    void clearAddPanel();

    ProgramContext &context_;
    SecretStore secrets_;
    std::vector<OperatorAccount> accounts_;
    QTableWidget *grid_;
    QLineEdit *userName_;
    QLineEdit *name_;
    QComboBox *role_;
    std::array<QCheckBox *, OperatorRoles::kFlagCount> flags_{};
};
