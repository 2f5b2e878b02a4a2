#include "common/ui/value_box_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

namespace {

const char kFilterName[] = "valueBoxFocus";

// Date and time edits are spin boxes too, but typing there works section by
// section; they keep Qt's own behaviour.
bool isValueBox(const QWidget *widget)
{
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly() && (qobject_cast<const QSpinBox *>(spin) || qobject_cast<const QDoubleSpinBox *>(spin));
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly() && edit->validator() && !qobject_cast<const QAbstractSpinBox *>(edit->parentWidget());
    return false;
}

void selectValue(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();   // the value only, not a prefix such as "¥"
    else if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
}

bool hasSelection(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->findChild<QLineEdit *>()->hasSelectedText();
    return static_cast<QLineEdit *>(box)->hasSelectedText();
}

class ValueBoxFocus : public QObject {
public:
    explicit ValueBoxFocus(QObject *parent) : QObject(parent) { setObjectName(QString::fromLatin1(kFilterName)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            auto *box = qobject_cast<QWidget *>(watched);
            if (!box || !isValueBox(box))
                break;
            // Neither box's own focus handler clears a selection for these
            // reasons, so selecting first is safe.
            selectValue(box);
            clicked_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason ? box : nullptr;
            break;
        }
        case QEvent::FocusOut:
            if (watched == clicked_)
                clicked_ = nullptr;
            break;
        case QEvent::MouseButtonRelease:
            // The press that gave the focus placed the cursor; a plain click
            // (no drag selected anything) takes the whole value after all.
            if (clicked_ && (watched == clicked_ || watched->parent() == clicked_)) {
                QWidget *box = clicked_;
                clicked_ = nullptr;
                if (!hasSelection(box))
                    selectValue(box);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> clicked_;
};

} // namespace

void SelectValuesOnFocus(QApplication &app)
{
    if (app.findChild<QObject *>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ValueBoxFocus(&app));
}
