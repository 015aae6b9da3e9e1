// The printer's side of the paper: whether the printer takes a paper, setting its page and
// the papers it offers.
#pragma once

#include "LantraGlobal.h"
#include "mdlOptions.h"

#include <QString>

namespace lantra {

class clsPrintCore;

LANTRA_EXPORT bool IsPaperSupported(qint16 paperSize, double width, double height);
// Makes the printer use the paper and orientation; false (after its message) when the
// printer cannot be opened by that name.
LANTRA_EXPORT bool SetPrinterPage(const QString &deviceName, qint16 paperSize, double width, double height, qint16 orientation);
// The papers the settings dialog offers (PaperChoices of mdlOptions).
LANTRA_EXPORT PaperChoices LoadPaperList(clsPrintCore &engine);

} // namespace lantra
