/*
 * Sets up fonts, locale and Qt translations for a Chinese interface. PrepareChineseLook must run
 * before the QApplication is built; it records whether it did in preparedInTime, which
 * ApplyChineseLook then checks once the application exists.
 */
#include "common/ui/chinese_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

namespace {
bool preparedInTime = false;
}

QFont ChineseFont(ChineseFace face, qreal pointSize)
{
    QFont font(face == ChineseFace::Sans ? kChineseSansFamily : kChineseSerifFamily);
    font.setStyleHint(face == ChineseFace::Sans ? QFont::SansSerif : QFont::Serif);
    // Zero or less takes the application font's size; that is -1 for a font sized in pixels, and
    // then no size is set.
    const qreal size = pointSize > 0 ? pointSize : QApplication::font().pointSizeF();
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

void PrepareChineseLook()
{
    qputenv("FC_LANG", "zh-cn");
    preparedInTime = QCoreApplication::instance() == nullptr;
}

bool ChineseLookPreparedInTime()
{
    return preparedInTime;
}

bool ApplyChineseLook(QApplication &app)
{
    bool complete = true;
    if (!preparedInTime) {
        qWarning("ApplyChineseLook: PrepareChineseLook did not run before the application was built");
        complete = false;
    }
    QApplication::setFont(ChineseFont(ChineseFace::Sans, app.font().pointSizeF()));

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // installTranslator takes no ownership, so the application as parent keeps the translator
    // alive and frees it.
    auto *translator = new QTranslator(&app);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("ApplyChineseLook: no qtbase_zh_CN.qm in %s", qUtf8Printable(folder));
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return complete;
}
