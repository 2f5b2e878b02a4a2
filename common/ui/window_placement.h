#pragma once

class QWidget;

// Puts a top-level window in the middle of the screen it is on.
void CenterOnScreen(QWidget *window);

// A function form's first opening: sized to what its layout needs and
// centred. Later openings keep where the operator put it.
void PlaceOnFirstOpening(QWidget *form);
