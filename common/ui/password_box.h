#pragma once

class QLineEdit;
class QString;
class QWidget;

// Makes `box` a password box that shows "*" for each character, whatever
// style the program runs under, and takes at most kMaxPasswordLength.
void MakePasswordBox(QLineEdit *box);

// A new password box with the objectName tests find it by.
QLineEdit *NamedPasswordBox(const QString &objectName, QWidget *parent);
