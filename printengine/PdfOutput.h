// Pages of the engine into a PDF file without any printer or window: the core's own paint
// path, for programs and tests that print to a file. The file appears only when the whole
// run is drawn and written; a cancelled or failed run leaves no file behind (and an older
// file of that name as it was).
#pragma once

#include "LantraGlobal.h"
#include "clsPrintCore.h"

#include <QString>

namespace lantra {

// Draws pages fromPage to toPage of a laid-out engine into the file, on the engine's paper
// at 600 dots per inch, one PDF page for each page drawn. The progress callback runs
// before each page and cancels the run by returning false. The engine's cancel flag is
// clear before and after the run.
LANTRACORE_EXPORT DrawOutcome RenderToPdf(clsPrintCore &engine, const QString &path, qint16 fromPage, qint16 toPage,
                                          const PageProgress &progress = {});

} // namespace lantra
