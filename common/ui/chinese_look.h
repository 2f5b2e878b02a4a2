#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The suite's faces for Chinese text. Named outright: with a non-Chinese
// locale fontconfig would fall back to the Japanese forms of the same fonts.
inline const QString kChineseSansFamily = QStringLiteral("Noto Sans CJK SC");
inline const QString kChineseSerifFamily = QStringLiteral("Noto Serif CJK SC");

enum class ChineseFace { Sans, Serif };

// A font of the face at `pointSize` (the application font's size when < 0).
QFont ChineseFont(ChineseFace face = ChineseFace::Sans, qreal pointSize = -1);

// First thing in every program, before its QApplication is built: Chinese as
// the language fontconfig picks fallback glyphs for (faces that name another
// family: chart themes, style defaults). Fontconfig reads it once, when the
// application first needs fonts.
void PrepareChineseLook();
// True when PrepareChineseLook ran before any application object existed.
bool ChineseLookPreparedInTime();

// What every program does right after creating its QApplication: Chinese
// faces for every widget, Chinese as the default locale, and Qt's own
// Chinese translations so its dialogs and menus speak like the rest of the
// program. False (after a log line) when PrepareChineseLook came too late
// or the translations could not be loaded; the program still runs.
bool ApplyChineseLook(QApplication &app);
