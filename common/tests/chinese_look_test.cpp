// The test program prepares and applies the Chinese look at start, as every
// program does.
#include "common/ui/chinese_look.h"
#include "common/ui/grid_print.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Glyphs whose Simplified Chinese and Japanese forms differ.
const QString kGlyphs = QStringLiteral("房户直");

// Grabs the glyphs centred in a label of fixed size, so two shots differ only through the font and
// can be compared pixel by pixel.
QImage screenshot(const QFont &font)
{
    QLabel label(kGlyphs);
    label.setFont(font);
    label.setFixedSize(120, 48);
    label.setAlignment(Qt::AlignCenter);
    return label.grab().toImage();
}

// Keeps the program font's point size, because a shot in another size would differ from the
// program font's even with the same glyph forms.
QFont forced(const QString &family)
{
    QFont font(family);
    font.setPointSizeF(QApplication::font().pointSizeF());
    return font;
}

} // namespace

TEST(ChineseLook, ScreenDrawsTheSimplifiedChineseForms)
{
    const QImage sc = screenshot(forced(QStringLiteral("Noto Sans CJK SC")));
    const QImage jp = screenshot(forced(QStringLiteral("Noto Sans CJK JP")));
    // Without two different faces the comparisons below prove nothing: if both family names were
    // replaced by one fallback font, every shot would match both.
    ASSERT_TRUE(sc != jp) << "the two faces should draw these glyphs differently";

    const struct {
        const char *name;
        QFont font;
    } cases[] = {
        {"program font", QApplication::font()},
        // Chart themes and the like name a Latin family; the Chinese glyphs
        // come from the fallback.
        {"Latin family", forced(QStringLiteral("arial"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shot = screenshot(c.font);
        EXPECT_TRUE(shot == sc) << "not the Simplified Chinese forms";
        EXPECT_TRUE(shot != jp) << "the Japanese forms";
    }
}

TEST(ChineseLook, FontLanguageIsSetBeforeTheApplicationIsBuilt)
{
    // Fontconfig may settle its language while the application is built.
    EXPECT_TRUE(ChineseLookPreparedInTime());
    EXPECT_EQ(qgetenv("FC_LANG"), QByteArray("zh-cn"));
}

TEST(ChineseLook, QtsOwnTextsAreChinese)
{
    // The texts are compared as UTF-8 std::string, which GoogleTest prints readably when a check
    // fails.
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview").toStdString(), "打印预览");
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

TEST(ChineseLook, GridPrintEmbedsTheSimplifiedChineseFace)
{
    // Only one of the four cells gets an item, so the print also has to cope with cells that have
    // none.
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("房间号"), QStringLiteral("住户")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("直房101")));
    GridPrint print(&model, {200, 200}, {QStringLiteral("〖 2026-12 〗 客 房 月 度 入 住 图 表    "), {}, {}, true});

    // The directory deletes itself with the PDF at the end of the test, so the file must be read
    // before that.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    print.render(printer);

    // The embedded face is recognised by its PostScript name in the raw bytes, so the search works
    // only while the PDF writes that name uncompressed.
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.contains("NotoSansCJKsc")) << "no Simplified Chinese face embedded";
    EXPECT_FALSE(bytes.contains("NotoSansCJKjp"));
}
