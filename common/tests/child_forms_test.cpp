#include "common/ui/child_forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A function form that keeps itself open while `keepOpen` is set, as one
// does when its close question is answered No; once it closes, it may
// destroy itself from its close handler.
class RefusingForm : public QWidget {
public:
    enum class Ending { Kept, DeleteLater, Delete };
    bool keepOpen = true;
    Ending ending = Ending::Kept;

    // The refusal comes from a filter the form put on itself before it was
    // opened, not from its close handler.
    void refuseInOwnFilter()
    {
        struct Refusal : QObject {
            RefusingForm *form;
            explicit Refusal(RefusingForm *f) : QObject(f), form(f) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() != QEvent::Close || !form->keepOpen)
                    return false;
                event->ignore();
                return true;
            }
        };
        installEventFilter(new Refusal(this));
        refusesInHandler_ = false;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->setAccepted(!(keepOpen && refusesInHandler_));
        if (keepOpen)
            return;
        if (ending == Ending::DeleteLater)
            deleteLater();
        else if (ending == Ending::Delete)
            delete this;
    }

private:
    bool refusesInHandler_ = true;
};

} // namespace

TEST(ChildForms, DisableTheOpenerUntilTheFormCloses)
{
    auto opener = std::make_unique<QWidget>();
    QWidget form;
    form.setEnabled(false);
    int refreshed = 0;
    OpenChildForm(*opener, &form, [&] { ++refreshed; });
    EXPECT_FALSE(opener->isEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
    form.close();
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(refreshed, 1);
    // Opening it again works the same way, and refreshes once per close.
    OpenChildForm(*opener, &form);
    form.close();
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(refreshed, 1);
}

TEST(ChildForms, WaitForTheFormToReallyClose)
{
    using Ending = RefusingForm::Ending;
    const struct {
        const char *name;
        std::function<bool(QWidget &)> close;
        Ending ending;
        bool ownFilter = false;
    } cases[] = {
        {"close()", [](QWidget &form) { return form.close(); }, Ending::Kept},
        {"window system", [](QWidget &form) { return form.windowHandle()->close(); }, Ending::Kept},
        {"close(), deleteLater in the close handler", [](QWidget &form) { return form.close(); }, Ending::DeleteLater},
        {"close(), delete in the close handler", [](QWidget &form) { return form.close(); }, Ending::Delete},
        {"close() refused by the form's own filter", [](QWidget &form) { return form.close(); }, Ending::Kept, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = std::make_unique<QWidget>();
        QPointer<RefusingForm> form = new RefusingForm;
        form->ending = c.ending;
        if (c.ownFilter)
            form->refuseInOwnFilter();
        int refreshed = 0;
        OpenChildForm(*opener, form, [&] { ++refreshed; });

        EXPECT_FALSE(c.close(*form));
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(opener->isEnabled());
        EXPECT_EQ(refreshed, 0);

        form->keepOpen = false;
        EXPECT_TRUE(c.close(*form));
        EXPECT_TRUE(form.isNull() || !form->isVisible());
        EXPECT_TRUE(opener->isEnabled());
        EXPECT_EQ(refreshed, 1);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.ending != Ending::Kept);
        EXPECT_EQ(refreshed, 1) << "the after-close step ran again";
        delete form;
    }
}

TEST(ChildForms, EndWhenTheOpenFormIsDestroyed)
{
    auto opener = std::make_unique<QWidget>();
    auto *form = new QWidget;
    int refreshed = 0;
    OpenChildForm(*opener, form, [&] { ++refreshed; });
    ASSERT_FALSE(opener->isEnabled());
    delete form;
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(refreshed, 1);

    // A form of the window, destroyed with it: the window is on its way out
    // and its after-close step (a board refresh) would touch freed widgets.
    auto *owned = new QWidget(opener.get(), Qt::Window);
    OpenChildForm(*opener, owned, [&] { ++refreshed; });
    opener.reset();
    EXPECT_EQ(refreshed, 1);
}

TEST(ChildForms, OpenChildFormsListsTheFormsStillOpenOldestFirst)
{
    QWidget opener;
    QWidget first;
    QWidget second;
    OpenChildForm(opener, &first);
    OpenChildForm(opener, &second);
    EXPECT_EQ(OpenChildForms(opener), (QList<QWidget *>{&first, &second}));
    first.close();
    EXPECT_EQ(OpenChildForms(opener), QList<QWidget *>{&second});
    // Opened again, it is the newest.
    OpenChildForm(opener, &first);
    EXPECT_EQ(OpenChildForms(opener), (QList<QWidget *>{&second, &first}));
    first.close();
    second.close();
    EXPECT_TRUE(OpenChildForms(opener).isEmpty());
    EXPECT_TRUE(opener.isEnabled());
}
