/*
 * Builds a small report on a print engine for the export tests and reads back, straight from the
 * zip archive and its XML, the layout an exported workbook was written with. setUpReport fills the
 * engine with data, heads, foots, columns and a merge, then applies the page settings and draws
 * page 1, in that order, because the drawing works on what was set before. On the reading side
 * SheetLayout::read takes two archive entries through zipEntry, turns the style entry into tables
 * looked up by index, and resolves each styled cell of the sheet against them. indentedXml stands
 * apart and makes XML comparable line by line.
 */
#include "ExportTestSupport.h"

#include <QXmlStreamReader>
#include <QRegularExpression>
#include <zip.h>

using namespace lantra;

namespace exporttest {

// The 744 twips follow from the numbers here: 230 mm less two 10 mm margins leave 210 mm, about
// 11906 twips, and 15 rows plus one title row share them, 11906 / 16 = 744. Changing the paper
// height, a vertical margin or the row count shifts every height expected from it.
void setRowHeights(clsPrint &print)
{
    print.setPaperWidth(210);
    print.setPaperHeight(230);
    print.setOrientation(1);
    print.setFormTop(10);
    print.setFormBottom(10);
    print.setFormLeft(10);
    print.setFormRight(10);
    print.setForms(1);
    print.setRows(15);
    print.setFixHeight(0);
    print.setSpRow(false);
}

void drawFirstPage(clsPrint &print)
{
    // The column page count is computed from the column attributes, so the columns must be added
    // before this function is called.
    print.SetColPageCount(print.CountColPages(print.GetColAttrs()));
    print.BuildRowList();
    // The recorded drawing is thrown away; only what DrawPages leaves behind in the engine
    // matters.
    printtest::RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
}

void setUpReport(clsPrint &print)
{
    // The data covers awkward cases on purpose: empty cells, a text with markup characters, and a
    // third column whose width is set to 0 below. The final 2 is the number of title rows.
    print.setDataSource(printtest::makeGrid({{"材料", "数量", "单价", "金额"},
                                             {"", "本月", "隐藏", "合计"},
                                             {"钢材", "12", "x", "34.5"},
                                             {"水泥", "", "y", "<b>8</b>"},
                                             {"木材", "3", "z", "9"}},
                                            2));
    auto heads = std::make_shared<FlexGrid>();
    heads->setRows(5);
    heads->setCols(3);
    for (int r = 0; r < 5; ++r) {
        heads->setTextMatrix(r, 1, QStringLiteral("h%1").arg(r));
        heads->setTextMatrix(r, 2, QStringLiteral("f%1").arg(r));
    }
    print.setHeadDataSource(heads);
    // The title contains / : [ and ], which Excel does not accept in a sheet name, so an export
    // cannot use it there unchanged.
    print.AddHead(QStringLiteral("材料/收发:汇总[表]"), true, false, QStringLiteral("1,0,黑体,16,0,0,255,"), 1);
    print.AddHead(QStringLiteral("kvt001"), true, false, QStringLiteral("0,1,宋体,10,0,0,0,"), 0);
    print.AddHead(QStringLiteral("单位：元"), false, false, kDefaultFontSpec, 2);
    print.AddFoot(QStringLiteral("制表：张三"), true, false, QStringLiteral("0,0,宋体,9,0,1,16711680,"), 2);
    print.AddFoot(QStringLiteral("KVT002"), true, false, kDefaultFontSpec, 0);
    print.setColHeadFont(QStringLiteral("1,0,宋体,10,0,0,0,"));
    print.setDataFont(QStringLiteral("0,0,仿宋,9,1,0,0,"));
    print.AddColAttr(28.34, 1, 4, 1);
    print.AddColAttr(14.17, 7, 4, 1);
    print.AddColAttr(0, 9, 4, 1);
    print.AddColAttr(56.68, 6, 3, 1);
    // The arguments run row, column, row, column: from row 0, column 2 to row 1, column 3. The
    // block lies in the title rows and takes in the column of width 0.
    print.AddMeger(0, 2, 1, 3);
    setRowHeights(print);
    drawFirstPage(print);
}

// Empty also comes back when the archive cannot be opened, when reading fails, or when the entry
// itself has no bytes, so a caller cannot tell these cases apart.
QByteArray zipEntry(const QString &archive, const QString &entry)
{
    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(zip, entry.toUtf8().constData(), 0, &st) == 0) {
        zip_file_t *f = zip_fopen(zip, entry.toUtf8().constData(), 0);
        if (f) {
            // The buffer takes the uncompressed size first and is then cut to the bytes really
            // read; a negative count means a read error and leaves it empty.
            data.resize(qsizetype(st.size));
            const zip_int64_t n = zip_fread(f, data.data(), st.size);
            data.resize(n < 0 ? 0 : qsizetype(n));
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return data;
}

// For example, <a><b>x</b></a> becomes the three lines "<a>", " <b>x</b>" and "</a>", with one
// blank of indent per level.
QString indentedXml(const QByteArray &xml)
{
    // Tags and texts as the file has them; an element holding only text stays on one line.
    static const QRegularExpression token(QStringLiteral("<[^>]*>|[^<]+"));
    QStringList tokens;
    // Pieces of pure white space are dropped, but other texts keep their blanks, so a difference
    // in blanks inside a value still shows.
    for (const QRegularExpressionMatch &m : token.globalMatch(QString::fromUtf8(xml)))
        if (!m.captured().trimmed().isEmpty())
            tokens << m.captured();
    QString out;
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &t = tokens[i];
        const bool closing = t.startsWith(QLatin1String("</"));
        const bool opening = t.startsWith(QLatin1Char('<')) && !closing && !t.startsWith(QLatin1String("<?"))
                             && !t.startsWith(QLatin1String("<!")) && !t.endsWith(QLatin1String("/>"));
        // The depth falls before the line is written, so that a closing tag lines up with its
        // opening tag.
        if (closing)
            --depth;
        out += QString(qMax(depth, 0), QLatin1Char(' '));
        // Opening tag, text and closing tag go out together. The depth stays as it is because the
        // continue skips the increment, and i moves by 2 here and by 1 in the loop.
        if (opening && i + 2 < tokens.size() && !tokens[i + 1].startsWith(QLatin1Char('<'))
            && tokens[i + 2].startsWith(QLatin1String("</"))) {
            out += t + tokens[i + 1] + tokens[i + 2] + QLatin1Char('\n');
            i += 2;
            continue;
        }
        out += t + QLatin1Char('\n');
        if (opening)
            ++depth;
    }
    return out;
}

namespace {

struct Font {
    QString name, colour;
    double size = 0;
    bool bold = false, italic = false, underline = false, strike = false;
};

} // namespace

// True means that both entries were found with content. The members are added to and not cleared
// first, so use a fresh SheetLayout for each workbook.
bool SheetLayout::read(const QString &path)
{
    const QByteArray styles = zipEntry(path, QStringLiteral("xl/styles.xml"));
    const QByteArray sheet = zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (styles.isEmpty() || sheet.isEmpty())
        return false;

    // Position in these lists is the key: a cell's s attribute indexes xfs, and an xf's fontId and
    // borderId index fonts and thin. Every entry must therefore be appended, plain ones included.
    QList<Font> fonts;
    QList<bool> thin; // per border entry: all four edges thin
    QList<CellFormat> xfs;
    {
        QXmlStreamReader x(styles);
        QString section;
        bool inBorder = false;
        int thinEdges = 0;
        while (!x.atEnd()) {
            x.readNext();
            const QString name = x.name().toString();
            if (x.isStartElement()) {
                const auto a = x.attributes();
                // The same element names occur in several containers: xf stands under both
                // cellStyleXfs and cellXfs, and a cell's s counts only the latter. Remembering the
                // container keeps the foreign ones out of the lists.
                if (name == QLatin1String("fonts") || name == QLatin1String("borders") || name == QLatin1String("cellXfs")
                    || name == QLatin1String("cellStyleXfs")) {
                    section = name;
                } else if (section == QLatin1String("fonts")) {
                    if (name == QLatin1String("font"))
                        fonts.append(Font());
                    else if (name == QLatin1String("name"))
                        fonts.last().name = a.value(QLatin1String("val")).toString();
                    else if (name == QLatin1String("sz"))
                        fonts.last().size = a.value(QLatin1String("val")).toDouble();
                    else if (name == QLatin1String("b"))
                        fonts.last().bold = true;
                    else if (name == QLatin1String("i"))
                        fonts.last().italic = true;
                    else if (name == QLatin1String("u"))
                        fonts.last().underline = true;
                    else if (name == QLatin1String("strike"))
                        fonts.last().strike = true;
                    else if (name == QLatin1String("color"))
                        fonts.last().colour = a.value(QLatin1String("rgb")).toString();
                } else if (section == QLatin1String("borders")) {
                    if (name == QLatin1String("border")) {
                        inBorder = true;
                        thinEdges = 0;
                    } else if (inBorder
                               && (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top")
                                   || name == QLatin1String("bottom"))) {
                        if (a.value(QLatin1String("style")) == QLatin1String("thin"))
                            ++thinEdges;
                    }
                } else if (section == QLatin1String("cellXfs")) {
                    if (name == QLatin1String("xf")) {
                        CellFormat f;
                        // The fonts and borders come before cellXfs in the style sheet, so both
                        // tables are complete here. A missing fontId reads as 0, the first font,
                        // and an index out of range gives a default Font.
                        const Font &font = fonts.value(a.value(QLatin1String("fontId")).toInt());
                        f.fontName = font.name;
                        f.fontSize = font.size;
                        f.bold = font.bold;
                        f.italic = font.italic;
                        f.underline = font.underline;
                        f.strike = font.strike;
                        f.colour = font.colour;
                        f.thinBorders = thin.value(a.value(QLatin1String("borderId")).toInt());
                        xfs.append(f);
                    } else if (name == QLatin1String("alignment")) {
                        // The alignment is a child element of its xf, so it belongs to the entry
                        // appended last.
                        xfs.last().horizontal = a.value(QLatin1String("horizontal")).toString();
                        xfs.last().vertical = a.value(QLatin1String("vertical")).toString();
                    }
                }
            } else if (x.isEndElement()) {
                if (name == section)
                    section.clear();
                else if (name == QLatin1String("border") && inBorder) {
                    // Appending waits for the end tag, when all edges have been counted; three
                    // thin edges give false.
                    thin.append(thinEdges == 4);
                    inBorder = false;
                }
            }
        }
    }

    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        const QString name = x.name().toString();
        if (name == QLatin1String("mergeCell")) {
            merges << a.value(QLatin1String("ref")).toString();
        } else if (name == QLatin1String("col")) {
            // One col element can stand for a range: min 2 and max 4 set widths 2, 3 and 4.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c) {
                widths[c] = a.value(QLatin1String("width")).toDouble();
                if (a.value(QLatin1String("hidden")) == QLatin1String("1"))
                    hiddenColumns << c;
            }
        } else if (name == QLatin1String("row")) {
            if (a.hasAttribute(QLatin1String("ht")))
                heights[a.value(QLatin1String("r")).toInt()] = a.value(QLatin1String("ht")).toDouble();
        } else if (name == QLatin1String("c")) {
            // A cell without s gets no entry, while an s beyond the table gets a default
            // CellFormat.
            if (a.hasAttribute(QLatin1String("s")))
                formats[a.value(QLatin1String("r")).toString()] = xfs.value(a.value(QLatin1String("s")).toInt());
        }
    }
    return true;
}

} // namespace exporttest
