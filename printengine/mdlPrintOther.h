// Copies between the lists of the engine and its windows.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

namespace lantra {

class clsPrintCore;

LANTRACORE_EXPORT void CopyHeadFoot(clsHeadFoot &dest, const clsHeadFoot &source);
LANTRACORE_EXPORT void CopyColAttr(clsColAttr &dest, const clsColAttr &source);
LANTRACORE_EXPORT void CopyPrj(clsPrj &dest, const clsPrj &source);
// Empties the destination, then appends a copy of each source entry in order.
LANTRACORE_EXPORT void CopyColAttrs(ColAttrList &dest, const ColAttrList &source);

} // namespace lantra
