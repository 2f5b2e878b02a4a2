#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Finds a form's widgets by object name and works them as a person would.
class FormDriver {
public:
    explicit FormDriver(std::function<QWidget *()> form) : form_(std::move(form)) {}

    template <typename W>
    W *child(const char *name) const
    {
        W *w = form_()->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char *button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // As an input method delivers Chinese text (key clicks take ASCII only).
    void type(const char *edit, const QString &text) const
    {
        QLineEdit *e = child<QLineEdit>(edit);
        e->selectAll();
        e->insert(text);
    }

private:
    std::function<QWidget *()> form_;
};
