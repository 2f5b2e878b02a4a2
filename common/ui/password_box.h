#pragma once

class QLineEdit;

// Makes `box` a password box that shows "*" for each character, whatever
// style the program runs under, and takes at most kMaxPasswordLength.
void MakePasswordBox(QLineEdit *box);
