/*
 * Writes the report as an HTML page in GBK. BuildHtmlLines produces the page line by line for a
 * sink: a frame table with the heads, the data table, then a second frame table with the foots.
 * WriteHtmlFile supplies a sink that gathers the lines, converts them in blocks and puts the file
 * in place only after the last one. The smaller functions turn font specs, colours and alignment
 * codes into attributes. Lengths become pixels through the twips per pixel passed in, so the
 * builder itself does not ask for a screen.
 */
#include "mdlHtml.h"

#include "FlexGrid.h"
#include "FileFault.h"
#include "Gbk.h"
#include "clsPrintCore.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

namespace lantra {

namespace {

// Used both for the cells of variable columns and for their share of the table width, so the two
// agree.
constexpr int kVariableColumnPixels = 40;

// Maps points to the seven steps of the FONT tag's SIZE. Each limit belongs to the lower step: 10
// gives 2, 10.5 gives 3.
int htmlSizeNumber(double points)
{
    if (points <= 8)
        return 1;
    if (points <= 10)
        return 2;
    if (points <= 12)
        return 3;
    if (points <= 14)
        return 4;
    if (points <= 18)
        return 5;
    if (points <= 24)
        return 6;
    return 7;
}

QString quotedAttribute(const char *name, const char *word)
{
    return QLatin1String(name) + QStringLiteral(" = \"") + QLatin1String(word) + QLatin1Char('"');
}

// The alignment of a head or foot line: 0 left, 1 centre, 2 right.
QString lineAlignAttributes(qint16 align)
{
    switch (align) {
    case 0: return quotedAttribute("ALIGN", "LEFT");
    case 1: return quotedAttribute("ALIGN", "MIDDLE");
    case 2: return quotedAttribute("ALIGN", "RIGHT");
    // Any other value writes no attribute, which leaves the alignment to the browser.
    default: return QString();
    }
}

} // namespace

QString HtmlColourText(qint32 colour)
{
    // The lowest byte is red, while HTML wants red first, so the bytes are written in reverse:
    // 0x112233 becomes "332211". A fourth byte is ignored, and each part is padded to two digits.
    const quint32 v = quint32(colour);
    return QStringLiteral("%1%2%3")
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString HtmlFontTags(const QString &fontSpec, const QString &text)
{
    FontAttr font;
    qint32 colour = 0;
    ParseFontSpec(font, colour, fontSpec);
    QString s;
    if (font.bold)
        s += QStringLiteral("<B>");
    if (font.italic)
        s += QStringLiteral("<I>");
    if (font.underline)
        s += QStringLiteral("<U>");
    s += QStringLiteral("<FONT FACE=\"") + font.name + QStringLiteral("\" SIZE=") + QString::number(htmlSizeNumber(font.size))
         + QStringLiteral(" COLOR=#") + HtmlColourText(colour) + QLatin1Char('>') + text + QStringLiteral("</FONT>");
    // The closing tags run in the reverse order of the opening ones, so the elements nest
    // properly.
    if (font.underline)
        s += QStringLiteral("</U>");
    if (font.italic)
        s += QStringLiteral("</I>");
    if (font.bold)
        s += QStringLiteral("</B>");
    return s;
}

QString HtmlAlignAttributes(qint32 code)
{
    // Gathering the parts in a list avoids a stray blank when one is absent. Code 4 gives centre
    // and middle; code 9 gives neither part and so an empty text.
    QStringList parts;
    switch (HorizontalAlign(code)) {
    case HAlign::Left: parts << quotedAttribute("ALIGN", "LEFT"); break;
    case HAlign::Centre: parts << quotedAttribute("ALIGN", "MIDDLE"); break;
    case HAlign::Right: parts << quotedAttribute("ALIGN", "RIGHT"); break;
    case HAlign::General: break;
    }
    switch (VerticalAlign(code)) {
    case VAlign::Top: parts << quotedAttribute("VALIGN", "TOP"); break;
    case VAlign::Middle: parts << quotedAttribute("VALIGN", "MIDDLE"); break;
    case VAlign::Bottom: parts << quotedAttribute("VALIGN", "BOTTOM"); break;
    case VAlign::None: break;
    }
    return parts.join(QLatin1Char(' '));
}

QString HtmlFontStyle(const QString &fontSpec)
{
    FontAttr font;
    qint32 colour = 0;
    ParseFontSpec(font, colour, fontSpec);
    QString s = QStringLiteral("font-family: ") + font.name + QLatin1Char(';') + QStringLiteral(" font-size: ") + PlainNumberText(font.size)
                + QStringLiteral("pt;");
    if (font.underline)
        s += QStringLiteral(" text-decoration: underline;");
    if (font.italic)
        s += QStringLiteral(" font-style: italic;");
    if (font.bold)
        s += QStringLiteral(" font-weight: bold;");
    return s + QStringLiteral(" color: #") + HtmlColourText(colour);
}

ScreenTwips ScreenTwipsPerPixel()
{
    ScreenTwips t;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel. Without a screen,
        // or with a resolution of 0, the defaults of ScreenTwips stay.
        if (screen->logicalDotsPerInchX() > 0)
            t.x = 1440.0 / screen->logicalDotsPerInchX();
        if (screen->logicalDotsPerInchY() > 0)
            t.y = 1440.0 / screen->logicalDotsPerInchY();
    }
    return t;
}

// Hands over the lines in page order and may throw part way through, for example on a missing
// column attribute. The sink has then already received the beginning of the page, so the caller
// must be able to discard it.
void BuildHtmlLines(clsPrintCore &engine, const ScreenTwips &twips, const HtmlLineSink &sink, const ExportProgress &progress)
{
    auto report = [&](double v) {
        // Calling an empty std::function throws, so an export without a progress callback is
        // allowed for here.
        if (progress)
            progress(int(v));
    };
    const FlexGrid &grid = ExportGrid(engine);
    const int fixedRows = grid.FixedRows();
    const int rows = grid.Rows();
    const ExportColumns columns = CollectVariableColumns(engine);
    const int k = columns.count();
    const int nVariable = int(columns.heads.size() + columns.foots.size());
    report(1);
    report(3);

    const HeadFootList &heads = engine.GetHeads();
    const HeadFootList &foots = engine.GetFoots();
    const ColAttrList &attrs = engine.GetColAttrs();
    // The total in pixels: two variable columns add 80, then each column attribute adds its width,
    // converted from millimetres through twips.
    double width = kVariableColumnPixels * nVariable;
    for (const clsColAttr &a : attrs)
        width += a.dColWidth * kTwipsPerMm / twips.x;
    const QString W = QString::number(RoundL(width));

    sink(QStringLiteral("<HTML>"));
    sink(QStringLiteral("<HEAD>"));
    // The file is written in GBK; without saying so a browser reads it as another character
    // set and shows nothing but garbage in place of the Chinese.
    sink(QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"));
    if (heads.isEmpty())
        sink(QStringLiteral("<TITLE>HTML 文件</TITLE>"));
    else
        sink(QStringLiteral("<TITLE>") + ExportHeadText(heads.first().sContent) + QStringLiteral("</TITLE>"));
    sink(QStringLiteral("</HEAD>"));
    sink(QStringLiteral("<BODY>"));
    sink(QStringLiteral("<PRE>"));
    const QString frameTable = QStringLiteral("<TABLE BORDER=1 BGCOLOR=WHITE BORDERCOLOR=WHITE WIDTH=") + W + QLatin1Char('>');
    sink(frameTable);
    if (!heads.isEmpty())
        sink(QStringLiteral("<CAPTION>") + HtmlFontTags(heads.first().sFont, ExportHeadText(heads.first().sContent))
             + QStringLiteral("</CAPTION>"));
    sink(QStringLiteral("<TR>"));
    if (heads.size() >= 2) {
        QStringList texts;
        // The first head is already the caption. The others share one cell, joined by commas, in
        // the font and alignment of the second head.
        for (qsizetype i = 1; i < heads.size(); ++i)
            texts << ExportHeadText(heads.at(i).sContent);
        sink(QStringLiteral("<TD ") + lineAlignAttributes(heads.at(1).iAlign) + QStringLiteral(" WIDTH = ") + W + QLatin1Char('>')
             + HtmlFontTags(heads.at(1).sFont, texts.join(',')) + QStringLiteral("</TD></TR></TABLE>"));
    }
    report(5);

    sink(QStringLiteral("<table border=1 width= ") + W + QStringLiteral(" style=\"") + HtmlFontStyle(engine.ColHeadFont())
         + QStringLiteral("\" cellspacing = 0; cellpadding = 0 bgcolor=\"#FFFFFF\" bordercolor=0 bordercolorlight=0  "
                          "bordercolordark=\"#FFFFFF\">"));

    // What each column position writes, worked out once: attributes of a title row and of a
    // data row, the width, and for a hidden grid column nothing at all.
    struct Column {
        bool written = true;
        QString titleAttrs, dataAttrs, width;
    };
    QList<Column> layout(k);
    for (int p = 0; p < k; ++p) {
        Column &col = layout[p];
        if (columns.isHead(p) || columns.isFoot(p)) {
            // A variable column has no attribute of its own. Variable heads borrow the alignment
            // of the first grid column and variable foots that of the last, the neighbours they
            // stand beside. With no grid columns, a variable foot asks for number 0 and ColAttrAt
            // raises the subscript error.
            const clsColAttr &a = ColAttrAt(engine, columns.isHead(p) ? 1 : columns.gridCols);
            col.titleAttrs = HtmlAlignAttributes(a.iHeadColAlign);
            col.dataAttrs = HtmlAlignAttributes(a.iColAlign);
            col.width = QString::number(kVariableColumnPixels);
        } else {
            // Grid columns count from 0 and attributes from 1, hence the added 1.
            const clsColAttr &a = ColAttrAt(engine, columns.gridColumn(p) + 1);
            // The width is cut to its whole part, so a column of 0.6 counts as hidden just like
            // one of 0.
            col.written = qint64(a.dColWidth) > 0;
            col.titleAttrs = HtmlAlignAttributes(a.iHeadColAlign);
            col.dataAttrs = HtmlAlignAttributes(a.iColAlign);
            col.width = QString::number(RoundL(a.dColWidth * kTwipsPerMm / twips.x));
        }
    }
    const QString rowStart = QStringLiteral("<TR height=") + PlainNumberText(engine.GetDataRowHeight() / twips.y) + QLatin1Char('>');
    for (int i = 0; i < rows; ++i) {
        const bool title = i < fixedRows;
        sink(rowStart);
        for (int p = 0; p < k; ++p) {
            const Column &col = layout.at(p);
            if (!col.written)
                continue;
            QString text;
            if (columns.isHead(p) || columns.isFoot(p)) {
                // In the fixed rows a variable column shows its label and digits. In data rows it
                // reads the head grid at the same row number as the data grid, so the head grid
                // must have that row too.
                text = title ? (columns.isHead(p) ? QStringLiteral("可变标题") : QStringLiteral("可变页尾")) + columns.digits(p)
                             : VariableCellText(engine, i, columns.digits(p));
            } else {
                text = grid.TextMatrix(i, columns.gridColumn(p));
                // An ideographic space keeps an empty grid cell from being written without
                // content. Texts of variable columns are written as they are.
                if (text.isEmpty())
                    text = QStringLiteral("\u3000");
            }
            sink(QStringLiteral("<TD ") + (title ? col.titleAttrs : col.dataAttrs) + QStringLiteral("  WIDTH=") + col.width
                 + QLatin1Char('>') + text + QStringLiteral("</TD>"));
        }
        sink(QStringLiteral("</TR>"));
        // Runs from 5 to below 86: with ten rows the last one reports 5 + 9 * 0.9 / 10 * 90, which
        // is cut to 77. The caller sets 100 after a successful write.
        report(5 + i * 0.9 / rows * 90);
    }
    sink(QStringLiteral("</table>"));
    sink(frameTable);
    sink(QStringLiteral("<TR>"));
    if (!foots.isEmpty()) {
        // The foots share one cell as well, in the font and alignment of the first.
        QStringList texts;
        for (const clsHeadFoot &f : foots)
            texts << ExportFootText(f.sContent);
        sink(QStringLiteral("<TD ") + lineAlignAttributes(foots.first().iAlign) + QStringLiteral(" WIDTH = ") + W + QLatin1Char('>')
             + HtmlFontTags(foots.first().sFont, texts.join(',')) + QStringLiteral("</TD></TR></TABLE>"));
    }
    sink(QStringLiteral("</body></html>"));
}

bool WriteHtmlFile(clsPrintCore &engine, const ScreenTwips &twips, const QString &path, QString *error, const ExportProgress &progress)
{
    // QSaveFile writes to a temporary file until it is committed, so a failed export leaves an
    // existing file at the path as it was.
    QSaveFile file(path);
    // The error text is an argument and so is built before cancelWriting runs, while the file
    // still holds the state of the failure.
    auto fail = [&](const QString &text) {
        file.cancelWriting();
        if (error)
            *error = text;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(mv::fileWriteFailureText(path, file));
    // Lines are gathered and turned into GBK a block at a time: one conversion per line
    // would cost more than all the rest of the export.
    QString pending;
    const auto flush = [&] {
        const QByteArray bytes = mv::toGbk(pending);
        pending.clear();
        // A short write counts as a failure too. The buffer is emptied either way, so a block is
        // never written twice.
        return file.write(bytes) == bytes.size();
    };
    bool writeFailed = false;
    try {
        BuildHtmlLines(
            engine, twips,
            [&](const QString &line) {
                pending += line;
                pending += QLatin1String("\r\n");
                // A block goes out once 32768 characters have gathered. After a failed write the
                // remaining lines are still built but no longer written, because the sink has no
                // way to stop the builder.
                if (pending.size() >= (1 << 15) && !writeFailed)
                    writeFailed = !flush();
            },
            progress);
    } catch (const std::exception &e) {
        return fail(ExportErrorText(e));
    }
    // The last block is usually below the limit and is written here. After an earlier failure this
    // flush is skipped.
    if (writeFailed || !flush())
        return fail(mv::fileWriteFailureText(path, file));
    // An empty text means the commit succeeded; any other text is the reason reported to the
    // caller.
    if (const QString failed = mv::commitSaveFile(file); !failed.isEmpty())
        return fail(failed);
    return true;
}

} // namespace lantra
