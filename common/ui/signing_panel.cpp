/*
 * Builds a grouped block of captioned input rows and hands back pointers to the widgets it made.
 * The caller supplies the first row's field, and the other three are created here.
 */
#include "common/ui/signing_panel.h"

#include "common/ui/password_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

SigningPanel BuildSigningPanel(QWidget *form, const SigningCaptions &captions, QWidget *firstField)
{
    SigningPanel panel;
    panel.group = new QGroupBox(form);
    const auto edit = [&](const char *name) {
        // The boxes start as children of the form, and adding them to the group's layout below
        // moves them into the group, which then owns them. firstField is moved the same way.
        auto *box = new QLineEdit(form);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    panel.remark = edit("RemarkEdit");
    panel.user = edit("UserEdit");
    panel.password = edit("PasswordEdit");
    MakePasswordBox(panel.password);

    auto *fields = new QGridLayout(panel.group);
    const std::pair<const QString &, QWidget *> rows[] = {{captions.first, firstField},
                                                          {captions.remark, panel.remark},
                                                          {captions.user, panel.user},
                                                          {captions.password, panel.password}};
    int row = 0;
    for (const auto &[caption, field] : rows) {
        fields->addWidget(new QLabel(caption, panel.group), row, 0);
        fields->addWidget(field, row, 1);
        ++row;
    }
    fields->setColumnStretch(1, 1);
    return panel;
}
