// Joins a DOS accounting backup set and takes its four data files out of it.
#pragma once

#include <QByteArray>

namespace quarnpub {

// path: the set without extension, as GBK bytes. Returns the mask of the data files written
// (1, 2, 4, 8) or a negative code.
int ConvertDosBackup(const QByteArray &path);

} // namespace quarnpub
