#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The board's pictures, drawn rather than shipped as files.
namespace RoomStatePictures {
QPixmap room(const QString &state);
// An occupied room whose prepayment no longer covers its charges.
QPixmap shortfallRoom();
QPixmap reservation();
QPixmap guest();
// PNG of a state's picture for kfztk.客房状态图.
QByteArray png(const QString &state);
} // namespace RoomStatePictures
