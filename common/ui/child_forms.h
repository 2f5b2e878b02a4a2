#pragma once

#include <QList>

#include <functional>

class QWidget;

// Shows a function form over `opener`, which stays disabled until the form
// is really closed (a close it refuses keeps it open) or destroyed;
// `afterClose` then runs once. The form is placed on its first opening.
// Forms have no parent: one the opener owned would be disabled with it.
void OpenChildForm(QWidget &opener, QWidget *form, std::function<void()> afterClose = {});

// The forms opened over `opener` and not closed yet, oldest first.
QList<QWidget *> OpenChildForms(const QWidget &opener);
