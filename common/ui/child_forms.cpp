#include "common/ui/child_forms.h"

#include "common/ui/window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Re-enables the opener and runs the after-close step, once, when a child
// form is really closed or destroyed while open. A close the form refuses (a
// question answered No) leaves it shown; one it accepts hides it, so the
// watcher waits for that hide and leaves the close itself to the form and
// any filters of its own.
class ChildFormWatcher : public QObject {
public:
    ChildFormWatcher(QWidget *opener, QWidget *form, std::function<void()> afterClose)
        : QObject(opener), opener_(opener), form_(form), afterClose_(std::move(afterClose))
    {
        form->installEventFilter(this);
        connect(form, &QObject::destroyed, this, &ChildFormWatcher::finish);
        // An opener being destroyed is neither enabled nor refreshed.
        connect(opener, &QObject::destroyed, this, [this] { finished_ = true; });
    }

    // The watched form while it is open.
    QWidget *openForm() const { return finished_ ? nullptr : form_.data(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A minimised form is hidden too, but stays visible.
        if (event->type() == QEvent::Hide && form_ && !form_->isVisible())
            finish();
        return false;
    }

private:
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        if (form_)
            form_->removeEventFilter(this);
        opener_->setEnabled(true);
        if (afterClose_)
            afterClose_();
        deleteLater();
    }

    QWidget *opener_;
    QPointer<QWidget> form_;
    std::function<void()> afterClose_;
    bool finished_ = false;
};

} // namespace

void OpenChildForm(QWidget &opener, QWidget *form, std::function<void()> afterClose)
{
    new ChildFormWatcher(&opener, form, std::move(afterClose));
    PlaceOnFirstOpening(form);
    form->setEnabled(true);
    form->show();
    form->raise();
    // Keys go to the form, also where no window manager hands it the focus.
    form->activateWindow();
    opener.setEnabled(false);
}

QList<QWidget *> OpenChildForms(const QWidget &opener)
{
    QList<QWidget *> forms;
    for (const QObject *child : opener.children()) {
        const auto *watcher = dynamic_cast<const ChildFormWatcher *>(child);
        if (QWidget *form = watcher ? watcher->openForm() : nullptr)
            forms << form;
    }
    return forms;
}
