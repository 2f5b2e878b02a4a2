/*
 * Gives a line edit password echo, a length limit and a style of its own that answers one style
 * hint, the mask character, and passes the rest to the base style.
 */
#include "common/ui/password_box.h"

#include "common/security/operator_password.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace {

class AsteriskPasswordStyle : public QProxyStyle {
public:
    // Named, not passed as an object: QProxyStyle would take ownership of the application's own
    // style and delete it with this one.
    AsteriskPasswordStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void MakePasswordBox(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(kMaxPasswordLength);
    // Owned by the box, so it lives exactly as long as the box uses it.
    auto *asterisks = new AsteriskPasswordStyle;
    asterisks->setParent(box);
    box->setStyle(asterisks);
}

QLineEdit *NamedPasswordBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    MakePasswordBox(box);
    return box;
}
