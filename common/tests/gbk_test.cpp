#include "common/text/gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, CountsBytesAsTheSystemCodePage)
{
    struct Case {
        const char *label;
        QString text;
        int bytes;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "101", 3},
        {"Chinese characters", "标准间", 6},
        {"mixed", "A座8楼", 6},
        {"full-width letter", QStringLiteral("Ａ"), 2},
        // GBK's one-byte euro sign (0x80), not GB18030's two bytes.
        {"euro sign", QStringLiteral("€"), 1},
        // Outside GBK: their GB18030 length.
        {"extension A ideograph", QStringLiteral("㐀"), 4},
        {"emoji between ASCII", QStringLiteral("a😀b"), 6},
        {"two outside GBK in a row", QStringLiteral("㐀㐀中"), 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(GbkByteLength(c.text), c.bytes);
    }
}

TEST(Gbk, CountsLongTextsWhole)
{
    // Longer than iconv's output buffer, with a character outside GBK at the end.
    const QString text = QString(1000, QChar(u'房')) + QStringLiteral("😀");
    EXPECT_EQ(GbkByteLength(text), 2004);
}

TEST(Gbk, EncodesOnlyWhatGbkHolds)
{
    EXPECT_EQ(ToGbk(QStringLiteral("未连接")), QByteArray("\xCE\xB4\xC1\xAC\xBD\xD3"));
    EXPECT_EQ(ToGbk(QStringLiteral("A1")), QByteArray("A1"));
    EXPECT_EQ(ToGbk(QStringLiteral("房😀")), std::nullopt);
}
