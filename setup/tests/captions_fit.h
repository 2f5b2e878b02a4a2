#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

// Whether every label and button `form` shows has the room its caption
// needs, so nothing is cut off. With HOTEL_SCREENSHOTS set to a folder, a
// picture of the form is saved there too, for a person to look at.
inline ::testing::AssertionResult CaptionsShowWhole(QWidget &form)
{
    if (qEnvironmentVariableIsSet("HOTEL_SCREENSHOTS"))
        form.grab().save(qEnvironmentVariable("HOTEL_SCREENSHOTS") + QLatin1Char('/') + form.objectName() + ".png");
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        if (label->isVisible() && !label->wordWrap() && label->width() < label->sizeHint().width())
            return ::testing::AssertionFailure() << "cut off: " << label->text().toStdString();
    }
    for (const QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->width() < button->sizeHint().width())
            return ::testing::AssertionFailure() << "cut off: " << button->text().toStdString();
    }
    return ::testing::AssertionSuccess();
}
