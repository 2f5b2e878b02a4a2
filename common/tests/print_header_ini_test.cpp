#include "common/text/print_header_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A Chinese title round-trips and the file says it in plain text, so a
// person can find and edit the header.
TEST(PrintHeaderIni, ChineseTitleRoundTripsAsReadableText)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ini"));
    const PrintHeaderIni ini(folder);
    const QString title = QStringLiteral("签单呆账挂账核销日统计表");
    const QString header = QStringLiteral("签 单 呆 账 挂 账 核 销 统 计 表    2024-3-1----2024-3-5");

    ASSERT_TRUE(ini.setHeaderCenter(title, header));
    EXPECT_EQ(ini.headerCenter(title), header);
    EXPECT_EQ(PrintHeaderIni(folder).headerCenter(title), header);

    EXPECT_EQ(ini.filePath(title), QDir(folder).filePath(title + QStringLiteral(".ini")));
    EXPECT_EQ(readAll(ini.filePath(title)), QStringLiteral("[%1]\nHeaderCenter=%2\n").arg(title, header));

    // Rewriting replaces the value, not adds a second one.
    ASSERT_TRUE(ini.setHeaderCenter(title, QStringLiteral("日统计")));
    EXPECT_EQ(ini.headerCenter(title), QStringLiteral("日统计"));
    EXPECT_EQ(readAll(ini.filePath(title)).count(QStringLiteral("HeaderCenter")), 1);
}

TEST(PrintHeaderIni, ValuesKeepTheirBlanks)
{
    QTemporaryDir dir;
    const PrintHeaderIni ini(dir.path());
    const struct {
        const char *name;
        const char *value;
    } cases[] = {
        {"trailing blanks", "签 单 统 计 表    "},
        {"leading blanks", "  第 &[Page] 页"},
        {"quoted", "\"引号\""},
        {"empty", ""},
        {"equals sign", "a=b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ini.setHeaderCenter(QStringLiteral("表"), QString::fromUtf8(c.value)));
        EXPECT_EQ(ini.headerCenter(QStringLiteral("表")), QString::fromUtf8(c.value));
    }
    QString error;
    EXPECT_FALSE(ini.setHeaderCenter(QStringLiteral("表"), QStringLiteral("两\n行"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file written by a person: other sections, keys and comments survive a
// write, Windows line ends and a byte-order mark are read.
TEST(PrintHeaderIni, HandEditedFileIsReadAndKept)
{
    QTemporaryDir dir;
    const PrintHeaderIni ini(dir.path());
    const QString title = QStringLiteral("营业审核");
    writeAll(ini.filePath(title),
             QStringLiteral("\xfeff[营业审核]\r\nheadercenter = 审核表 \r\nFontSize=12\r\n; 页眉\r\n[其他]\r\nHeaderCenter=别的\r\n")
                 .toUtf8());

    EXPECT_EQ(ini.headerCenter(title), QStringLiteral("审核表"));
    ASSERT_TRUE(ini.setHeaderCenter(title, QStringLiteral("新页眉")));
    EXPECT_EQ(ini.headerCenter(title), QStringLiteral("新页眉"));
    EXPECT_EQ(ini.value(title, QStringLiteral("FontSize")), QStringLiteral("12"));
    const QString text = readAll(ini.filePath(title));
    EXPECT_TRUE(text.contains(QStringLiteral("; 页眉"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[其他]\nHeaderCenter=别的"))) << text.toStdString();

    // A key missing from an existing section goes into that section.
    ASSERT_TRUE(ini.setValue(title, QStringLiteral("Margins"), QStringLiteral("1")));
    EXPECT_EQ(ini.value(title, QStringLiteral("Margins")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("其他"), QStringLiteral("Margins")), QString());
}

// A file saved by hand in another encoding is left as it was rather than
// rewritten from a garbled reading.
TEST(PrintHeaderIni, FileInAnotherEncodingIsNotRewritten)
{
    QTemporaryDir dir;
    const PrintHeaderIni ini(dir.path());
    const QString title = QStringLiteral("营业审核");
    // "[营业审核]" and a value in GB 2312 bytes.
    const QByteArray gbk("[\xd3\xaa\xd2\xb5\xc9\xf3\xba\xcb]\r\nHeaderCenter=\xc9\xf3\xba\xcb\r\n");
    writeAll(ini.filePath(title), gbk);

    QString error;
    EXPECT_FALSE(ini.setHeaderCenter(title, QStringLiteral("新页眉"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << error.toStdString();
    QFile file(ini.filePath(title));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), gbk);
}

TEST(PrintHeaderIni, MissingFolderFileOrSectionReadsEmpty)
{
    QTemporaryDir dir;
    const PrintHeaderIni missingFolder(dir.filePath(QStringLiteral("ini")));
    EXPECT_EQ(missingFolder.headerCenter(QStringLiteral("营业审核")), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ini")))) << "reading created the folder";

    const PrintHeaderIni ini(dir.path());
    writeAll(ini.filePath(QStringLiteral("营业审核")), "[别的标题]\nHeaderCenter=x\n");
    EXPECT_EQ(ini.headerCenter(QStringLiteral("营业审核")), QString());
}

// The title becomes a file name: whatever it holds, the file stays directly
// in the folder and nothing is written elsewhere.
TEST(PrintHeaderIni, UnsafeTitlesStayInTheFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("app/ini"));
    const PrintHeaderIni ini(folder);
    const struct {
        const char *name;
        QString title;
    } cases[] = {
        {"parent folders", QStringLiteral("../../逃出")},
        {"absolute path", QStringLiteral("/tmp/统计")},
        {"backslashes", QStringLiteral("..\\..\\统计")},
        {"dot dot", QStringLiteral("..")},
        {"dot", QStringLiteral(".")},
        {"empty", QString()},
        {"blanks only", QStringLiteral("   ")},
        {"control character", QStringLiteral("统计\t表")},
        {"very long", QString(300, QChar(0x8868))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QFileInfo file(ini.filePath(c.title));
        EXPECT_EQ(file.absolutePath(), QDir(folder).absolutePath());
        EXPECT_FALSE(file.fileName().startsWith(QLatin1Char('.')));
        EXPECT_LE(file.fileName().toUtf8().size(), 255);
        ASSERT_TRUE(ini.setHeaderCenter(c.title, QStringLiteral("页眉"))) << file.filePath().toStdString();
        EXPECT_EQ(ini.headerCenter(c.title), QStringLiteral("页眉"));
    }
    // Only the ini folder holds files.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("app")});
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("app"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ini")});

    // A link placed in the folder is not followed.
    const QString outside = root.filePath(QStringLiteral("outside.ini"));
    writeAll(outside, "[链接]\nHeaderCenter=原样\n");
    ASSERT_TRUE(QFile::link(outside, ini.filePath(QStringLiteral("链接"))));
    EXPECT_FALSE(ini.setHeaderCenter(QStringLiteral("链接"), QStringLiteral("改写")));
    EXPECT_EQ(readAll(outside), QStringLiteral("[链接]\nHeaderCenter=原样\n"));
}
