#pragma once

class QApplication;

// Value boxes (spin boxes of whole or decimal numbers, and line edits that
// take only what a validator allows) select their whole value when they get
// the focus, however it comes: Tab, Enter moving on, a form opening, a step
// of the program, or a click. Typed digits then replace the value shown
// instead of joining it. A click into a box that has the focus already
// places the cursor, and a drag selects what it covers, so one digit can
// still be corrected. Every program installs it once, on its application.
void SelectValuesOnFocus(QApplication &app);
