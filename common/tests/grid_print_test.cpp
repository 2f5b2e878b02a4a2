#include "common/ui/grid_print.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GridPrint, ExpandsPageMacros)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 7));
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"      打印时间：  &[date]   &[time]", "      打印时间：  2024-3-5   9:05:07"},
        {"  第 &[Page] 页      共 &[Pages] 页", "  第 2 页      共 11 页"},
        {"no macros", "no macros"},
        {"&[Pages]&[Page]", "112"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridPrint::expandMacros(QString::fromUtf8(c.text), at, 2, 11), QString::fromUtf8(c.expected)) << c.text;
}

TEST(GridPrint, PagesFollowTheRowsAndEveryPageIsWritten)
{
    QTemporaryDir dir;
    for (int rows : {0, 5, 200}) {
        QStandardItemModel model(rows, 3);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QString::number(r * 10 + c)));
        GridPrint print(&model, {400, 300, 200}, {"〖 2024-3 〗 客 房 月 度 入 住 图 表    ", "&[date]", "第 &[Page] 页", true});

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(QString("grid%1.pdf").arg(rows));
        printer.setOutputFileName(file);
        const int pages = print.pageCount(printer);
        if (rows <= 5)
            EXPECT_EQ(pages, 1);
        else
            EXPECT_GT(pages, 1);
        print.render(printer);

        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(pdf.readAll());
        // One page object per printed page.
        int written = 0;
        for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
            ++written;
        EXPECT_EQ(written, pages) << rows;
    }
}
