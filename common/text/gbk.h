#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Texts measured or sent in the system code page, GBK (over glibc iconv).

// Bytes of `text` in GBK: 1 for ASCII, 2 for a Chinese character. A
// character GBK lacks (a rarer ideograph, an emoji) counts with its GB18030
// length (4 bytes, or 2 for the few two-byte ones), so every text has a
// length and no such character slips under a limit.
int GbkByteLength(const QString &text);

// `text` in GBK, or nothing when a character has no GBK code: bytes sent to
// a device are never guessed.
std::optional<QByteArray> ToGbk(const QString &text);
