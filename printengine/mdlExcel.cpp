/*
 * Exports the engine's grid as an xlsx workbook in two stages. BuildExcelSheet lays out titles,
 * data, variable columns, merges and sizes in an ExcelSheet, an in-memory table with rows and
 * columns counted from 1 that grows as cells are written. WriteExcelWorkbook then sends that sheet
 * through libxlsxwriter to a temporary name and renames the result to the target. Cells hold an
 * index into the sheet's style list, and WorkbookWriter turns each index into a workbook format
 * when it is first needed.
 */
#include "mdlExcel.h"

#include "FlexGrid.h"
#include "FileFault.h"
#include "clsPrintCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace lantra {

namespace {

// Millimetres of print to the worksheet's units: character widths and points.
constexpr double kMmPerWidthUnit = 2.834;
// One millimetre is 72 / 25.4 points, about 2.834.
constexpr double kPointsPerMm = 2.834;
constexpr double kTitleRowHeight = 30;
constexpr double kVariableColumnWidth = 10;

// The characters a sheet name loses before it is given to the worksheet.
QString cleanedSheetName(QString name)
{
    // Removes both the ASCII and the full-width colon. A name that still breaks a rule, such as
    // one over 31 characters, is refused later when WriteExcelWorkbook validates it.
    for (QChar c : {QChar(':'), QChar('/'), QChar('\\'), QChar(0xFF1A), QChar('*'), QChar('['), QChar(']')})
        name.remove(c);
    return ExportHeadText(name);
}

} // namespace

// Turns a column number counted from 1 into its letters, built from the right. The digits run from
// 1 to 26 with no zero, so a remainder of 0 means Z and takes one from the next place. 28 gives B,
// then A: "AB"; 52 gives Z with 52 / 26 - 1 = 1 left, then A: "AZ". Zero and negative numbers give
// an empty text.
QString ColumnLetters(qint32 n)
{
    QString result;
    if (n <= 0)
        return result;
    while (n != 0) {
        const qint32 r = n % 26;
        if (r != 0) {
            result.prepend(QChar(64 + r));
            n /= 26;
        } else {
            result.prepend(QChar('Z'));
            n = n / 26 - 1;
        }
    }
    return result;
}

ExcelCellStyle ExcelStyleOf(const QString &fontSpec, qint32 align)
{
    FontAttr font;
    qint32 colour = 0;
    ParseFontSpec(font, colour, fontSpec);
    ExcelCellStyle s;
    s.fontName = font.name;
    s.fontSize = font.size;
    s.bold = font.bold;
    s.italic = font.italic;
    s.underline = font.underline;
    s.strikethrough = font.strikethrough;
    const quint32 v = quint32(colour);
    // The engine's colour has red in the low byte, the workbook's has it in the high one, so the
    // two outer bytes change places: 0x112233 becomes 0x332211.
    s.rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    s.horizontal = HorizontalAlign(align);
    const VAlign vertical = VerticalAlign(align);
    // An alignment that names no vertical position is centred.
    s.vertical = vertical == VAlign::None ? VAlign::Middle : vertical;
    return s;
}

// ---- The worksheet -------------------------------------------------------------------------

const ExcelCell &ExcelSheet::cell(int row, int col) const
{
    // Positions outside the sheet read as this shared empty cell, so reading never grows the
    // sheet.
    static const ExcelCell empty;
    if (row < 1 || col < 1 || row > m_rows || col > m_cols)
        return empty;
    return m_cells.at((row - 1) * m_cols + (col - 1));
}

// Gives the sheet at least this size at once, with empty cells; later writes inside it need no
// regrowth.
void ExcelSheet::reserve(int rows, int cols)
{
    grow(rows, cols);
}

// Enlarges the table to cover the given size and never shrinks it. Cells are stored row by row, so
// new rows only lengthen the list, while new columns change the length of a row and every cell has
// to move. Going from 3 to 5 columns, the first cell of row 2 moves from index 3 to index 5.
void ExcelSheet::grow(int rows, int cols)
{
    if (rows <= m_rows && cols <= m_cols)
        return;
    const int newRows = qMax(rows, m_rows);
    const int newCols = qMax(cols, m_cols);
    if (newCols == m_cols) {
        m_cells.resize(qsizetype(newRows) * newCols);
    } else {
        QList<ExcelCell> cells(qsizetype(newRows) * newCols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                cells[qsizetype(r) * newCols + c] = std::move(m_cells[qsizetype(r) * m_cols + c]);
        m_cells = std::move(cells);
    }
    m_rows = newRows;
    m_cols = newCols;
}

// Grows the sheet as needed, so row and col must be at least 1. The reference holds only until the
// next call that grows the sheet.
ExcelCell &ExcelSheet::at(int row, int col)
{
    grow(row, col);
    return m_cells[qsizetype(row - 1) * m_cols + (col - 1)];
}

// Orders the corners, raises them to at least 1 and grows the sheet to hold the block: (5, 2, 4,
// 2) becomes rows 4 to 5 of column 2.
ExcelRange ExcelSheet::block(int r1, int c1, int r2, int c2)
{
    // A reference with its corners the other way round means the same block; column 0
    // (a sheet without columns) stands for the first.
    ExcelRange b{qMax(1, qMin(r1, r2)), qMax(1, qMin(c1, c2)), qMax(1, qMax(r1, r2)), qMax(1, qMax(c1, c2))};
    grow(b.bottom, b.right);
    return b;
}

// Returns the position of the pair in styles, adding it when it is new. Equal pairs share one
// entry, and entries are not removed here, so the indexes stored in cells stay good.
int ExcelSheet::styleIndex(const QString &fontSpec, qint32 align)
{
    const auto key = qMakePair(fontSpec, align);
    auto it = m_styleIndex.constFind(key);
    if (it != m_styleIndex.constEnd())
        return it.value();
    // The style is read now, so that a spec the font reader refuses fails the layout.
    ExcelStyleOf(fontSpec, align);
    styles.append(Style{fontSpec, align});
    m_styleIndex.insert(key, int(styles.size()) - 1);
    return int(styles.size()) - 1;
}

// Puts the text into every cell of the block, not just the first. For a merged block the writer
// later keeps the upper-left copy alone.
void ExcelSheet::setText(int r1, int c1, int r2, int c2, const QString &text)
{
    const ExcelRange b = block(r1, c1, r2, c2);
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            at(r, c).text = text;
}

void ExcelSheet::setCellText(int row, int col, const QString &text)
{
    at(qMax(1, row), qMax(1, col)).text = text;
}

void ExcelSheet::applyCellStyle(int r1, int c1, int r2, int c2, const QString &fontSpec, qint32 align)
{
    // Taken before the block grows the sheet, so a font spec that is refused leaves the cells as
    // they were.
    const int style = styleIndex(fontSpec, align);
    const ExcelRange b = block(r1, c1, r2, c2);
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            at(r, c).style = style;
}

void ExcelSheet::setBorders(int r1, int c1, int r2, int c2)
{
    const ExcelRange b = block(r1, c1, r2, c2);
    for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c)
            at(r, c).border = true;
}

// Records a merged block, widened to the box around itself and any recorded block it overlaps, so
// the entries in merges never overlap and never hold a single cell. The writer counts on both.
void ExcelSheet::merge(int r1, int c1, int r2, int c2)
{
    ExcelRange b = block(r1, c1, r2, c2);
    if (b.top == b.bottom && b.left == b.right)
        return; // one cell is merged already
    // A spreadsheet keeps merged blocks apart: a block that meets others swallows them.
    bool changed = true;
    // Each widening starts the search again, since the larger box may meet a block already passed.
    // With row 1 columns 4-5 and column 3 rows 1-3 recorded, adding row 3 columns 3-4 first takes
    // in column 3, then also meets row 1, and ends as rows 1-3, columns 3-5. Every round removes
    // one entry, so the loop ends.
    while (changed) {
        changed = false;
        for (qsizetype i = 0; i < merges.size(); ++i) {
            const ExcelRange &m = merges.at(i);
            if (m.left <= b.right && b.left <= m.right && m.top <= b.bottom && b.top <= m.bottom) {
                // m refers into merges, so the new box is computed before removeAt invalidates it.
                b = ExcelRange{qMin(b.top, m.top), qMin(b.left, m.left), qMax(b.bottom, m.bottom), qMax(b.right, m.right)};
                merges.removeAt(i);
                changed = true;
                break;
            }
        }
    }
    merges.append(b);
}

// ---- The layout ----------------------------------------------------------------------------

ExcelSheet BuildExcelSheet(clsPrintCore &engine, const ExportProgress &progress)
{
    auto report = [&](double v) {
        if (progress)
            progress(int(v));
    };
    const FlexGrid &grid = ExportGrid(engine);
    const int F = grid.FixedRows();
    const int R = grid.Rows();
    const int C = grid.Cols();
    const ExportColumns columns = CollectVariableColumns(engine);
    const int nH = int(columns.heads.size());
    const int nF = int(columns.foots.size());
    // Sheet columns run nH variable heads, C grid columns, nF variable foots. Grid cell (r, c),
    // counted from 0, lands at row r + 3, column c + nH + 1.
    const int N = C + nH + nF;
    report(1);
    report(3);

    ExcelSheet sheet;
    // Two title rows, R grid rows and one foot row. With F = 1 and R = 11 the column titles are in
    // row 3, the data in rows 4 to 13 and the foot in row 14.
    sheet.reserve(R + 3, N);
    const HeadFootList &heads = engine.GetHeads();
    const HeadFootList &foots = engine.GetFoots();
    const ColAttrList &attrs = engine.GetColAttrs();
    const QString headFont = engine.ColHeadFont();
    const QString dataFont = engine.DataFont();

    if (!heads.isEmpty()) {
        // Without heads hasName is left alone and the writer lets the library name the sheet. A
        // head that is cleaned down to nothing makes the writing fail.
        sheet.sheetName = cleanedSheetName(heads.first().sContent);
        sheet.hasName = true;
    }

    // Title block: the first head, then the others joined.
    sheet.merge(1, 1, 1, N);
    sheet.merge(2, 1, 2, N);
    if (!heads.isEmpty()) {
        sheet.setText(1, 1, 1, N, ExportHeadText(heads.first().sContent));
        sheet.applyCellStyle(1, 1, 1, N, heads.first().sFont, 4);
        sheet.rowHeights[1] = kTitleRowHeight;
    }
    if (heads.size() >= 2) {
        QStringList texts;
        for (qsizetype i = 1; i < heads.size(); ++i)
            texts << ExportHeadText(heads.at(i).sContent);
        // All heads after the first share row 2, joined with commas, in the font of the second
        // head.
        sheet.setText(2, 1, 2, N, texts.join(','));
        sheet.applyCellStyle(2, 1, 2, N, heads.at(1).sFont, 2);
        sheet.rowHeights[2] = kTitleRowHeight;
    }

    // Column titles: variable heads, the grid's titles, variable foots.
    for (int k = 1; k <= nH; ++k) {
        // A variable title spans all F title rows; with F = 1 that is one cell and merge() records
        // nothing.
        sheet.merge(3, k, F + 2, k);
        sheet.setText(3, k, F + 2, k, QStringLiteral("可变标题") + columns.heads.at(k - 1).sString);
        // first() must not be called on an empty list, so without column attributes the title
        // keeps no style.
        if (!attrs.isEmpty())
            sheet.applyCellStyle(3, k, F + 2, k, headFont, attrs.first().iHeadColAlign);
    }
    for (int c = 0; c < C; ++c) {
        for (int r = 0; r < F; ++r) {
            sheet.setCellText(r + 3, c + nH + 1, grid.TextMatrix(r, c));
            sheet.applyCellStyle(r + 3, c + nH + 1, r + 3, c + nH + 1, headFont, ColAttrAt(engine, c + 1).iHeadColAlign);
        }
    }
    for (int k = 1; k <= nF; ++k) {
        const int col = nH + C + k;
        sheet.merge(3, col, F + 2, col);
        sheet.setText(3, col, F + 2, col, QStringLiteral("可变页尾") + columns.foots.at(k - 1).sString);
        if (!attrs.isEmpty())
            sheet.applyCellStyle(3, col, F + 2, col, headFont, attrs.last().iHeadColAlign);
    }
    report(5);

    // Variable columns: the head grid's column of each mark, row by row.
    auto variableColumn = [&](int col, const QString &digits, int attrNumber) {
        const std::shared_ptr<FlexGrid> headGrid = engine.HeadDataSource();
        // The rows come from the head grid, not from the exported one; without a head grid H is F
        // + 1 and a single row is filled.
        const int H = headGrid ? headGrid->Rows() : F + 1;
        for (int r = F; r < H; ++r)
            sheet.setCellText(r + 3, col, VariableCellText(engine, r, digits));
        // Leading variable columns borrow the alignment of grid column 1, trailing ones that of
        // column C, as the callers below pass it.
        sheet.applyCellStyle(F + 3, col, R + 2, col, dataFont, ColAttrAt(engine, attrNumber).iColAlign);
        sheet.columnWidths[col] = kVariableColumnWidth;
    };
    for (int k = 1; k <= nH; ++k)
        variableColumn(k, columns.heads.at(k - 1).sString, 1);
    report(10);
    for (int k = 1; k <= nF; ++k)
        variableColumn(nH + C + k, columns.foots.at(k - 1).sString, C);
    report(15);

    // The grid's data, column by column.
    for (int c = 0; c < C; ++c) {
        const int col = c + nH + 1;
        for (int r = F; r < R; ++r)
            sheet.setCellText(r + 3, col, grid.TextMatrix(r, c));
        const clsColAttr &attr = ColAttrAt(engine, c + 1);
        sheet.applyCellStyle(F + 3, col, R + 2, col, dataFont, attr.iColAlign);
        // A column of 28.34 mm becomes 10 width units.
        sheet.columnWidths[col] = attr.dColWidth / kMmPerWidthUnit;
        // The data takes the progress from 15 to 85: after the second of four columns it is 15 +
        // 70 * 2 / 4 = 50.
        report(15 + 70.0 * (c + 1) / C);
    }

    // The borders cover column titles and data; the two title rows and the foot row stay without.
    sheet.setBorders(3, 1, R + 2, N);
    report(88);

    // Row heights: twips to millimetres with the engine's factor, then points.
    const double headHeight = engine.GetHeadRowHeight() / kTwipsPerMm * kPointsPerMm;
    const double dataHeight = engine.GetDataRowHeight() / kTwipsPerMm * kPointsPerMm;
    auto setHeights = [&](int r1, int r2, double height) {
        // Takes the two rows in either order, as block() does.
        for (int r = qMax(1, qMin(r1, r2)); r <= qMax(r1, r2); ++r)
            sheet.rowHeights[r] = height;
    };
    setHeights(3, F + 2, headHeight);
    setHeights(F + 3, R + 2, dataHeight);
    report(90);

    if (!foots.isEmpty()) {
        QStringList texts;
        for (const clsHeadFoot &f : foots)
            texts << ExportFootText(f.sContent);
        // All foots are joined into one row below the data, in the font of the first.
        sheet.setText(R + 3, 1, R + 3, N, texts.join(','));
        sheet.applyCellStyle(R + 3, 1, R + 3, N, foots.first().sFont, 0);
        sheet.rowHeights[R + 3] = kTitleRowHeight;
        sheet.merge(R + 3, 1, R + 3, N);
    }
    report(95);

    // The engine's merged blocks count grid cells from 0 and get the same shift as the cells: with
    // one variable head, LX = 0 and LY = 0 become column 2, row 3. merge() joins them with earlier
    // blocks they meet.
    for (const clsMeger &m : engine.GetMegers())
        sheet.merge(m.LY + 3, m.LX + nH + 1, m.RY + 3, m.RX + nH + 1);
    report(98);
    return sheet;
}

// ---- The workbook file -----------------------------------------------------------------------

namespace {

// Gives the user's wording for errors that come from the sheet's content; any other code falls
// back to the library's own text.
QString writerErrorText(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED: return QStringLiteral("工作表名称不能超过31个字符。");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER: return QStringLiteral("工作表名称不能含有字符 [ ] : * ? / \\ 。");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return QStringLiteral("工作表名称不能以单引号开头或结尾。");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("单元格文本超过32767个字符。");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return QStringLiteral("行数或列数超过工作表的最大行列数。");
    default: return QString::fromLocal8Bit(lxw_strerror(error));
    }
}

// Why the workbook could not be closed, that is written: a file the writer could not make or
// write is told by its folder and why (errorNumber, the system's error the close left), in
// the user's words; the writer's own English goes to the log.
QString closeFailureText(lxw_error error, int errorNumber, const QString &path)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
        return mv::fileWriteFailureText(path, mv::fileFaultOf(errorNumber), QString::fromLocal8Bit(lxw_strerror(error)));
    // These errors concern the staging folder, so the message names that folder instead of the
    // target's.
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        // The parts of the workbook are staged in the temporary folder (the workbook's tmpdir).
        qWarning().noquote() << "workbook" << path << "not written:" << lxw_strerror(error);
        return QStringLiteral("无法写入临时文件：") + mv::folderFaultText(QDir::tempPath(), mv::fileFaultOf(errorNumber));
    default: return writerErrorText(error);
    }
}

// Creates the workbook's formats on demand and keeps one for each pair of style and border, so
// that cells with the same look share it instead of adding a format per cell. The formats belong
// to the workbook, and the object must not be used once the book is closed or freed.
class WorkbookWriter {
public:
    WorkbookWriter(lxw_workbook *book, const ExcelSheet &sheet) : m_book(book), m_sheet(sheet) {}

    lxw_format *format(int style, bool border)
    {
        // No style and no border means no format, which the library takes as its default.
        if (style < 0 && !border)
            return nullptr;
        // The border is the lowest bit, and style + 1 above it makes room for -1: no style with a
        // border gives 1, style 0 with a border gives 3.
        const quint64 key = (quint64(quint32(style + 1)) << 1) | (border ? 1 : 0);
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return it.value();
        lxw_format *f = workbook_add_format(m_book);
        if (style >= 0) {
            const ExcelSheet::Style &st = m_sheet.styles.at(style);
            const ExcelCellStyle s = ExcelStyleOf(st.fontSpec, st.align);
            format_set_font_name(f, s.fontName.toUtf8().constData());
            // A smaller size is not passed on, and the library's default stays.
            if (s.fontSize >= 1)
                format_set_font_size(f, s.fontSize);
            if (s.bold)
                format_set_bold(f);
            if (s.italic)
                format_set_italic(f);
            if (s.underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (s.strikethrough)
                format_set_font_strikeout(f);
            // The library reads colour 0 as not set, so black must go as its own constant.
            format_set_font_color(f, s.rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(s.rgb));
            switch (s.horizontal) {
            case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
            case HAlign::Centre: format_set_align(f, LXW_ALIGN_CENTER); break;
            case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
            case HAlign::General: break;
            }
            switch (s.vertical) {
            case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
            case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
            default: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
            }
        }
        if (border)
            format_set_border(f, LXW_BORDER_THIN);
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    const ExcelSheet &m_sheet;
    QHash<quint64, lxw_format *> m_formats;
};

} // namespace

// Writes the sheet and returns Written, Failed with a text in error, or CannotStart with an empty
// text when the library gives no workbook. The error pointer may be null. Failures after the name
// is reserved remove the temporary file, and a file already at path is touched only by the final
// rename.
ExcelWriteResult WriteExcelWorkbook(const ExcelSheet &sheet, const QString &path, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return ExcelWriteResult::Failed;
    };
    const QFileInfo target(path);
    // The workbook is written under a reserved name beside the target and renamed at the end.
    // The name is reserved by creating the file as every other export creates its files
    // (0666 less the umask), not as a private temporary file (0600).
    QFile reserved;
    for (int attempt = 0;; ++attempt) {
        // The name lies in the target's own folder, so the rename at the end stays within one file
        // system.
        reserved.setFileName(target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QLatin1Char('.')
                             + QString::number(QRandomGenerator::global()->generate(), 36));
        // NewOnly fails if the name exists, so no other file is overwritten.
        if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Only a name already taken is worth another try, up to 101 in all; a missing folder or a
        // refused write fails at once.
        if (!reserved.exists() || attempt >= 100)
            return fail(mv::fileWriteFailureText(path, reserved));
    }
    const QFileDevice::Permissions permissions = reserved.permissions();
    const QString tempName = reserved.fileName();
    reserved.close();
    const QByteArray tempPath = QFile::encodeName(tempName);

    // The writer stages the parts of the workbook where the program keeps its temporary files.
    QByteArray partsFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = partsFolder.data();
    lxw_workbook *book = workbook_new_opt(tempPath.constData(), &options);
    if (!book) {
        QFile::remove(tempName);
        if (error)
            *error = QString();
        return ExcelWriteResult::CannotStart;
    }
    // Drops the workbook without writing it, and the reserved name with it.
    auto abandon = [&](const QString &text) {
        // Freeing instead of closing, because closing would write the file. The book is gone after
        // this, so each use of abandon returns at once.
        lxw_workbook_free(book);
        QFile::remove(tempName);
        return fail(text);
    };

    const QByteArray name = sheet.sheetName.toUtf8();
    if (sheet.hasName) {
        if (sheet.sheetName.isEmpty())
            return abandon(QStringLiteral("工作表名称不能为空。"));
        // Checked beforehand because workbook_add_worksheet only returns null and does not tell
        // which rule was broken.
        const lxw_error e = workbook_validate_sheet_name(book, name.constData());
        if (e != LXW_NO_ERROR)
            return abandon(writerErrorText(e));
    }
    lxw_worksheet *ws = workbook_add_worksheet(book, sheet.hasName ? name.constData() : nullptr);
    if (!ws)
        return abandon(QStringLiteral("不能建立工作表。"));

    WorkbookWriter writer(book, sheet);
    const int rows = sheet.rowCount();
    const int cols = sheet.columnCount();
    // Tested before the numbers are cast to the library's row and column types, where a column
    // number that is too large would wrap round.
    if (rows > LXW_ROW_MAX || cols > LXW_COL_MAX)
        return abandon(writerErrorText(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));

    // Merged blocks first: the writer fills them, and the cells written after them keep
    // their own styles. Only the upper-left cell of a block keeps its text.
    QList<bool> covered;
    if (!sheet.merges.isEmpty()) {
        // One flag per cell, false at first. For a block over A1 to C1 the flags of B1 and C1 are
        // set and A1 keeps its text.
        covered.resize(qsizetype(rows) * cols);
        for (const ExcelRange &m : sheet.merges) {
            // The library counts from 0, the sheet from 1. It refuses a block of one cell, which
            // ExcelSheet::merge does not record.
            const lxw_error e = worksheet_merge_range(ws, lxw_row_t(m.top - 1), lxw_col_t(m.left - 1), lxw_row_t(m.bottom - 1),
                                                      lxw_col_t(m.right - 1), "", nullptr);
            if (e != LXW_NO_ERROR)
                return abandon(writerErrorText(e));
            for (int r = m.top; r <= m.bottom; ++r)
                for (int c = m.left; c <= m.right; ++c)
                    if (r != m.top || c != m.left)
                        covered[qsizetype(r - 1) * cols + (c - 1)] = true;
        }
    }

    for (auto it = sheet.columnWidths.constBegin(); it != sheet.columnWidths.constEnd(); ++it) {
        // A column of width 0 is a hidden column, as the spreadsheet program makes it.
        lxw_row_col_options hidden = {1, 0, 0};
        // A negative width is treated like 0 and hides the column too.
        const lxw_error e = worksheet_set_column_opt(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), qMax(0.0, it.value()), nullptr,
                                                     it.value() > 0 ? nullptr : &hidden);
        if (e != LXW_NO_ERROR)
            return abandon(writerErrorText(e));
    }
    for (auto it = sheet.rowHeights.constBegin(); it != sheet.rowHeights.constEnd(); ++it) {
        const lxw_error e = worksheet_set_row(ws, lxw_row_t(it.key() - 1), it.value(), nullptr);
        if (e != LXW_NO_ERROR)
            return abandon(writerErrorText(e));
    }

    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const ExcelCell &cell = sheet.cell(r, c);
            lxw_format *f = writer.format(cell.style, cell.border);
            const bool hidden = !covered.isEmpty() && covered.at(qsizetype(r - 1) * cols + (c - 1));
            lxw_error e = LXW_NO_ERROR;
            // Empty and covered cells are still written as blanks when they have a format, or the
            // borders of a merged block would show only at its first cell.
            if (cell.text.isEmpty() || hidden) {
                if (f)
                    e = worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), f);
            } else {
                // Everything goes in as text, so "007" keeps its zeros and no value is turned into
                // a number or formula.
                e = worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), cell.text.toUtf8().constData(), f);
            }
            if (e != LXW_NO_ERROR)
                return abandon(writerErrorText(e));
        }
    }

    // Cleared first so that an older error is not blamed on the close, and copied right after it
    // because the calls that follow may change errno.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeError = errno;
    // workbook_close frees the book even when it fails, so abandon must not be used from here on.
    if (closed != LXW_NO_ERROR) {
        QFile::remove(tempName);
        return fail(closeFailureText(closed, closeError, path));
    }
    // The writer may replace the reserved file; the workbook gets the reserved file's mode.
    if (QFile made(tempName); !made.setPermissions(permissions)) {
        // The text is made before the file is removed, while made still holds the error.
        const QString text = mv::fileWriteFailureText(path, made);
        QFile::remove(tempName);
        return fail(text);
    }
    // The finished workbook takes the chosen name in one step.
    if (std::rename(tempPath.constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved before QFile::remove, which may set errno anew.
        const int renameError = errno;
        QFile::remove(tempName);
        return fail(mv::fileWriteFailureText(path, mv::fileFaultOf(renameError), QString::fromLocal8Bit(std::strerror(renameError))));
    }
    return ExcelWriteResult::Written;
}

} // namespace lantra
