// The scheme list that the preview window and the print dialog share.
#pragma once

#include "LantraGlobal.h"

#include <QString>

class QComboBox;

namespace lantra {

class clsPrintCore;

// Fills a scheme list with the report's saved schemes in number order and "默认值" last, and
// selects the default scheme (the last flagged one), or "默认值" when there is none or the
// engine keeps its caller's settings (Mr). Raises mv::DbError or EngineError on failure.
LANTRA_EXPORT void LoadSchemeList(QComboBox *list, clsPrintCore &engine);
// The scheme number of a name of the list: -2 for "默认值", -1 for a name not stored; a
// database error shows "数据库错误" and gives -2.
LANTRA_EXPORT qint16 GetSchemeIdByName(clsPrintCore &engine, const QString &name);

} // namespace lantra
