// GBK text at the edges: file and wire formats that hold GBK bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace mv {

// Characters GBK cannot hold become '?'.
QByteArray toGbk(const QString &text);
// Bytes that are not valid GBK become U+FFFD; a trailing half of a double-byte character
// is dropped to U+FFFD too.
QString fromGbk(const QByteArray &bytes);
QString fromGbk(const char *zeroTerminated);

} // namespace mv
