#pragma once

#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <climits>
#include <optional>

class GridPrint;

// Keeps the text painted on each page, so tests read what a page shows
// rather than the glyph codes a PDF holds; also where each text and each
// outlined rectangle lies, in device pixels.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QFont font;
        QRectF box;
        QColor colour;
    };
    explicit TextRecorder(QSize size) : size_(size) {}
    QStringList pages{QString()};
    QList<QList<Text>> texts{{}};
    QList<QList<QRectF>> outlines{{}};
    // Stroked lines with their pen width, in device pixels.
    struct Line {
        QLineF line;
        qreal width;
    };
    QList<QList<Line>> lines{{}};
    void newPage()
    {
        pages << QString();
        texts << QList<Text>();
        outlines << QList<QRectF>();
        lines << QList<Line>();
    }

    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 9600;
        case PdmHeightMM: return size_.height() * 254 / 9600;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    QPaintEngine *paintEngine() const override { return &engine_; }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                outline(rects[i]);
        }
        void drawRects(const QRect *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                outline(rects[i]);
        }
        void drawLines(const QLineF *lines, int count) override
        {
            const QTransform transform = painter()->combinedTransform();
            for (int i = 0; i < count; ++i)
                device_->lines.last() << Line{transform.map(lines[i]), painter()->pen().widthF() * transform.m22()};
        }
        void drawLines(const QLine *lines, int count) override
        {
            for (int i = 0; i < count; ++i) {
                const QLineF line(lines[i]);
                drawLines(&line, 1);
            }
        }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            device_->pages.last() += item.text();
            const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            device_->texts.last() << Text{item.text(), item.font(), painter()->combinedTransform().mapRect(box),
                                           painter()->pen().color()};
        }
        Type type() const override { return User; }

    private:
        // Fills come without a pen; only what is stroked counts.
        void outline(const QRectF &rect)
        {
            if (painter()->pen().style() != Qt::NoPen)
                device_->outlines.last() << painter()->combinedTransform().mapRect(rect);
        }

        TextRecorder *device_;
    };

    QSize size_;
    mutable Engine engine_{this};
};

// Renders to a PDF (for the page count) and to a recorder of the same page
// size (for the texts).
struct Printed {
    int pdfPages = 0;
    QStringList pages;
    QList<QList<TextRecorder::Text>> texts;
    QList<QList<QRectF>> outlines;
    QByteArray pdf;
};

Printed printBoth(const GridPrint &print, QString *mediaBox = nullptr);

// The first text on the page that contains `fragment`.
std::optional<TextRecorder::Text> findText(const QList<TextRecorder::Text> &texts, const QString &fragment);

// The text a PDF written by Qt shows, one string per page, read back
// through its fonts' ToUnicode maps; each text run on a line of its own.
QStringList pdfPageTexts(const QByteArray &pdf);
