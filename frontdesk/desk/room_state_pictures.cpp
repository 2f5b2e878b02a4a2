/*
 * Draws the room board's pictures with QPainter on a transparent square pixmap: a shaded card
 * first, then white symbols on top. room() picks card colour and extra mark by the state,
 * shortfallRoom() paints a badge over its occupied picture, and png() encodes its result for
 * storage. Later shapes cover earlier ones, so the drawing order counts.
 */
#include "frontdesk/desk/room_state_pictures.h"

#include "frontdesk/desk/room_states.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The symbols below use fixed coordinates within 64 by 64; changing this number resizes the card
// but not what is drawn on it.
constexpr int kSize = 64;

QColor stateColour(const QString &state)
{
    if (state == RoomState::kClean)
        return QColor(0x2e, 0x9d, 0x5b);
    if (state == RoomState::kOccupied)
        return QColor(0xd9, 0x4f, 0x3d);
    if (state == RoomState::kRepair)
        return QColor(0x7a, 0x7f, 0x88);
    if (state == RoomState::kBeingCleaned)
        return QColor(0xe0, 0x9b, 0x1f);
    if (state == RoomState::kHeld)
        return QColor(0x8a, 0x5c, 0xc7);
    // Reserved rooms and any text not listed above share this blue.
    return QColor(0x5b, 0x7d, 0xb1);
}

QPixmap canvas()
{
    QPixmap p(kSize, kSize);
    // A new pixmap's content is undefined until filled; transparency keeps the area outside the
    // rounded card see-through.
    p.fill(Qt::transparent);
    return p;
}

// The card is inset by 2 so that its 1.5 wide outline is not cut at the edge. Its pen and gradient
// brush stay set on the painter, so callers choose their own before drawing on.
void drawCard(QPainter &p, const QColor &colour)
{
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(140), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 9, 9);
}

} // namespace

namespace RoomStatePictures {

QPixmap room(const QString &state)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawCard(p, stateColour(state));

    // A bed seen from the side: headboard, mattress, pillow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(12, 18, 6, 28), 2, 2);
    p.drawRoundedRect(QRectF(12, 34, 40, 10), 3, 3);
    p.drawRect(QRectF(46, 40, 5, 8));
    p.drawRect(QRectF(13, 40, 5, 8));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(20, 27, 12, 7), 3, 3);

    // Each of these four states gets its mark beside the bed: a guest, a tool, a broom or a tick.
    // Held, reserved and unknown states show the bed alone and differ only by card colour.
    if (state == RoomState::kOccupied) {
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(QPointF(40, 22), 5, 5);
        p.drawRoundedRect(QRectF(33, 28, 16, 7), 3, 3);
    } else if (state == RoomState::kRepair) {
        p.setPen(QPen(QColor(255, 255, 255, 235), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(36, 14), QPointF(50, 28));
        p.drawEllipse(QPointF(34, 12), 3.5, 3.5);
    } else if (state == RoomState::kBeingCleaned) {
        p.setPen(QPen(QColor(255, 255, 255, 235), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(50, 10), QPointF(40, 26));
        // The handle needed a pen; the broom head is filled without an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawPolygon(QPolygonF({QPointF(36, 24), QPointF(45, 29), QPointF(41, 34), QPointF(33, 31)}));
    } else if (state == RoomState::kClean) {
        p.setPen(QPen(QColor(255, 255, 255, 235), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(36, 20), QPointF(41, 25), QPointF(51, 12)}));
    }
    return pixmap;
}

QPixmap shortfallRoom()
{
    QPixmap pixmap = room(RoomState::kOccupied);
    // room() has ended its own painter by the time it returns, so a second one may open on the
    // same pixmap. It starts with default settings, hence the hint again.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A warning badge in the lower right corner, clear of the bed.
    const QPolygonF badge({QPointF(47, 38), QPointF(61, 61), QPointF(33, 61)});
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xff, 0xc8, 0x1e));
    p.drawPolygon(badge);
    p.setPen(QPen(QColor(0x3a, 0x26, 0x00), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(47, 46), QPointF(47, 53));
    // With the round cap, a single point comes out as a dot 3 wide.
    p.drawPoint(QPointF(47, 57.5));
    return pixmap;
}

QPixmap reservation()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawCard(p, QColor(0x3b, 0x7d, 0xc4));
    // A calendar leaf.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(QRectF(14, 16, 36, 32), 4, 4);
    p.setBrush(QColor(0xd9, 0x4f, 0x3d));
    p.drawRoundedRect(QRectF(14, 16, 36, 9), 4, 4);
    p.setBrush(QColor(0x3b, 0x7d, 0xc4));
    // Two rows of four day squares: they start at x 18, 26, 34, 42 and y 29, 37, so the last ends
    // at 47, 42, inside the leaf's edge at 50, 48.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(18 + c * 8, 29 + r * 8, 5, 5));
    return pixmap;
}

QPixmap guest()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawCard(p, QColor(0x2a, 0x8f, 0x9a));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawEllipse(QPointF(32, 23), 9, 9);
    QPainterPath body;
    body.moveTo(15, 52);
    // The control points at y 34 only pull the curve: the shoulders peak at (52 + 3·34 + 3·34 +
    // 52) / 8 = 38.5, which leaves a gap below the head ending at 32.
    body.cubicTo(15, 34, 49, 34, 49, 52);
    body.closeSubpath();
    p.drawPath(body);
    return pixmap;
}

QByteArray png(const QString &state)
{
    // Encoded once per state: the pictures never change while the program
    // runs. Drawing needs the window thread, so this is only called there.
    static QHash<QString, QByteArray> encoded;
    auto found = encoded.constFind(state);
    if (found != encoded.constEnd())
        return *found;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    room(state).save(&buffer, "PNG");
    // The returned array shares its data with the cached one until somebody changes it.
    return *encoded.insert(state, bytes);
}

} // namespace RoomStatePictures
