// Copies between the lists of the engine and its windows, and the scheme list that the
// preview window and the print dialog share.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

class QComboBox;

namespace lantra {

class clsPrint;

LANTRA_EXPORT void CopyHeadFoot(clsHeadFoot &dest, const clsHeadFoot &source);
LANTRA_EXPORT void CopyColAttr(clsColAttr &dest, const clsColAttr &source);
LANTRA_EXPORT void CopyPrj(clsPrj &dest, const clsPrj &source);
// Empties the destination, then appends a copy of each source entry in order.
LANTRA_EXPORT void CopyColAttrs(ColAttrList &dest, const ColAttrList &source);

// Fills a scheme list with the report's saved schemes in number order and "默认值" last, and
// selects the default scheme (the last flagged one), or "默认值" when there is none or the
// engine keeps its caller's settings (Mr). Raises mv::DbError or EngineError on failure.
LANTRA_EXPORT void LoadSchemeList(QComboBox *list, clsPrint &engine);
// The scheme number of a name of the list: -2 for "默认值", -1 for a name not stored; a
// database error shows "数据库错误" and gives -2.
LANTRA_EXPORT qint16 GetSchemeIdByName(clsPrint &engine, const QString &name);

} // namespace lantra
