#pragma once

#include <QString>

namespace mv {

// True for a name that may stand unquoted in a statement: a letter or "_", then letters,
// digits and "_". Table and column names that are spliced into SQL are checked with it.
bool isPlainName(const QString &name);

} // namespace mv
