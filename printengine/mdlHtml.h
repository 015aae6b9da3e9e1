// The HTML export: the report of the preview as one HTML file of three tables (heads, the
// grid, foots). BuildHtmlLines produces the file's lines from the engine without any
// window; ExportToHtml is the preview's menu command that writes them in GBK with CR LF.
#pragma once

#include "LantraGlobal.h"
#include "mdlExport.h"

#include <QString>
#include <functional>

namespace lantra {

class clsPrint;

// The font tags around a text for a font spec.
LANTRA_EXPORT QString HtmlFontTags(const QString &fontSpec, const QString &text);
// The ALIGN and VALIGN attributes of a grid alignment code.
LANTRA_EXPORT QString HtmlAlignAttributes(qint32 code);
// A style declaration for a font spec.
LANTRA_EXPORT QString HtmlFontStyle(const QString &fontSpec);
// The six upper-case hexadecimal digits (red, green, blue) of a font-spec colour.
LANTRA_EXPORT QString HtmlColourText(qint32 colour);

// The screen's twips per pixel, across and down.
struct ScreenTwips {
    double x = 15;
    double y = 15;
};
LANTRA_EXPORT ScreenTwips ScreenTwipsPerPixel();

using HtmlLineSink = std::function<void(const QString &)>;
// Hands the lines of the file in order to the sink; reports the progress milestones up to
// 95. Raises EngineError when the engine's grids or lists lack what is read.
LANTRA_EXPORT void BuildHtmlLines(clsPrint &engine, const ScreenTwips &twips, const HtmlLineSink &sink,
                                  const ExportProgress &progress = {});

// Writes the lines into a file, GBK with CR LF after each; the file is replaced only when
// all of it is written. False with the reason otherwise.
LANTRA_EXPORT bool WriteHtmlFile(clsPrint &engine, const ScreenTwips &twips, const QString &path,
                                 QString *error = nullptr, const ExportProgress &progress = {});

// The preview's "转换为HTML格式".
LANTRA_EXPORT void ExportToHtml();

} // namespace lantra
