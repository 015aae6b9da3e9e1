// The HTML export: the report of the preview as one HTML file of three tables (heads, the
// grid, foots). BuildHtmlLines produces the file's lines from the engine without any
// window and WriteHtmlFile writes them in GBK with CR LF; ExportToHtml (in
// mdlExportCommands) is the preview's menu command around it.
#pragma once

#include "LantraGlobal.h"
#include "mdlExport.h"

#include <QString>
#include <functional>

namespace lantra {

class clsPrintCore;

// The font tags around a text for a font spec.
LANTRACORE_EXPORT QString HtmlFontTags(const QString &fontSpec, const QString &text);
// The ALIGN and VALIGN attributes of a grid alignment code.
LANTRACORE_EXPORT QString HtmlAlignAttributes(qint32 code);
// A style declaration for a font spec.
LANTRACORE_EXPORT QString HtmlFontStyle(const QString &fontSpec);
// The six upper-case hexadecimal digits (red, green, blue) of a font-spec colour.
LANTRACORE_EXPORT QString HtmlColourText(qint32 colour);

// The screen's twips per pixel, across and down.
struct ScreenTwips {
    double x = 15;
    double y = 15;
};
LANTRACORE_EXPORT ScreenTwips ScreenTwipsPerPixel();

using HtmlLineSink = std::function<void(const QString &)>;
// Hands the lines of the file in order to the sink; reports the progress milestones up to
// 95. Raises EngineError when the engine's grids or lists lack what is read.
LANTRACORE_EXPORT void BuildHtmlLines(clsPrintCore &engine, const ScreenTwips &twips, const HtmlLineSink &sink,
                                      const ExportProgress &progress = {});

// Writes the lines into a file, GBK with CR LF after each; the file is replaced only when
// all of it is written. False with the reason otherwise.
LANTRACORE_EXPORT bool WriteHtmlFile(clsPrintCore &engine, const ScreenTwips &twips, const QString &path, QString *error = nullptr,
                                     const ExportProgress &progress = {});

} // namespace lantra
