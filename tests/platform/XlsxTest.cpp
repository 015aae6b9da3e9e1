/*
 * Makes workbooks in the test's folder and opens them with XlsxBook to check what it reads and
 * what it refuses. Ordinary books are written with libxlsxwriter, and odd ones are zipped from
 * hand-made XML parts with libzip: a damaged sheet, thousands of entries sharing one part, a part
 * larger than the unpack limit. A refused file must give an error text and leave the book without
 * sheets. Cell references are parsed on their own in the last test.
 */
#include "XlsxReader.h"
#include "TestHarness.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>
#include <zip.h>

class XlsxTest : public mvtest::WorkspaceTest {
protected:
    // Two sheets, the second active: what a user saves after working in it.
    QString writeBook(bool constantMemory)
    {
        const QByteArray file = path(QStringLiteral("book.xlsx")).toUtf8();
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE; // inline strings
        lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
        lxw_worksheet *other = workbook_add_worksheet(wb, "其他");
        lxw_worksheet *ws = workbook_add_worksheet(wb, "材料");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        // In constant-memory mode the library writes a row out once a later one is begun, so each
        // sheet's cells must be written in rising row order; a cell added to an earlier row would
        // be lost.
        worksheet_write_string(other, 0, 0, "not this one", nullptr);
        worksheet_write_string(ws, 0, 0, "材料编码", nullptr);
        worksheet_write_string(ws, 0, 1, "材料名称", nullptr);
        worksheet_write_string(ws, 0, 6, "货物税率", nullptr);
        worksheet_write_string(ws, 1, 0, "0101", nullptr);
        worksheet_write_string(ws, 1, 1, " 钢材 ", nullptr);
        worksheet_write_number(ws, 1, 6, 17, nullptr);
        // A number has no leading zero to keep, unlike the text 0101 in the row above: this one
        // must read back as 101.
        worksheet_write_number(ws, 2, 0, 101, nullptr);
        worksheet_write_number(ws, 2, 6, 0.17, nullptr);
        worksheet_write_boolean(ws, 3, 0, 1, nullptr);
        lxw_datetime dt = {2026, 12, 12, 0, 0, 0};
        worksheet_write_datetime(ws, 3, 1, &dt, date);
        worksheet_write_number(ws, 3, 2, 3.14159265358979, nullptr);
        // The writer counts from zero, so 9, 25 is row 10, column 26. This lone cell stretches the
        // sheet to 10 rows and 26 columns, with empty rows between.
        worksheet_write_number(ws, 9, 25, 1e20, nullptr); // Z10
        // Without this the first sheet would be the active one, and the test could not tell the
        // active sheet from the first.
        worksheet_activate(ws);
        // The file is written only on closing. EXPECT is used since ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path(QStringLiteral("book.xlsx"));
    }
};

// The workbook written with shared strings and, in constant-memory mode, with inline
// strings: one row each.
struct StringMode {
    const char *name;
    bool constantMemory;
};
const StringMode kStringModes[] = {{"shared_strings", false}, {"inline_strings", true}};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one XlsxTest already has.
class XlsxStringModes : public XlsxTest, public ::testing::WithParamInterface<StringMode> {};

TEST_P(XlsxStringModes, CellsReadAsASpreadsheetProgramGivesThem)
{
    const bool constantMemory = GetParam().constantMemory;
    mv::XlsxBook book;
    QString error;
    ASSERT_TRUE(book.open(writeBook(constantMemory), &error)) << error.toStdString();
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("其他"), QStringLiteral("材料")}));
    ASSERT_EQ(book.activeIndex(), 1);
    const mv::XlsxSheet &s = book.activeSheet();
    EXPECT_EQ(s.rowCount(), 10);
    EXPECT_EQ(s.columnCount(), 26);
    struct Case {
        int row, col;
        const char *text;
    };
    // Rows and columns count from one here: the 17 written at 1, 6 is asked for at 2, 7. The last
    // three ask for an empty cell, one far outside the sheet and one in row 0, and each must give
    // an empty text.
    const Case cases[] = {
        {1, 1, "材料编码"}, {1, 7, "货物税率"}, {2, 1, "0101"}, {2, 2, " 钢材 "},     {2, 7, "17"},
        {3, 1, "101"},      {3, 7, "0.17"},     {4, 1, "True"}, {4, 2, "2026-12-12"}, {4, 3, "3.14159265358979"},
        {10, 26, "1e+20"},  {2, 3, ""},         {99, 99, ""},   {0, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
    // A workbook stores a date as a plain number, and only the cell's number format marks it as a
    // date, so the reader has to take the format into account.
    EXPECT_EQ(s.cell(4, 2).toDate(), QDate(2026, 12, 12));
    EXPECT_EQ(s.cell(3, 1).metaType().id(), QMetaType::Double);
    EXPECT_FALSE(s.cell(2, 3).isValid());
}

INSTANTIATE_TEST_SUITE_P(Rows, XlsxStringModes, ::testing::ValuesIn(kStringModes), mvtest::RowName());

TEST_F(XlsxTest, FilesThatAreNoWorkbookAreRefused)
{
    // The file is closed, and so flushed, when the lambda returns, before any book opens it.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    };
    const QString files[] = {
        write(QStringLiteral("empty.xlsx"), QByteArray()),
        write(QStringLiteral("text.xls"), QByteArray("材料编码,材料名称\n0101,钢材\n")),
        // The old binary format starts with this signature.
        write(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')),
        path(QStringLiteral("missing.xlsx")),
    };
    for (const QString &f : files) {
        mv::XlsxBook book;
        QString error;
        EXPECT_FALSE(book.open(f, &error)) << f.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(book.sheetCount(), 0);
    }
}

namespace {

// A workbook put together part by part, for the shapes a spreadsheet program never writes.
bool writeParts(const QString &file, const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, bytes] : parts) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them only in
        // zip_close, so parts must stay alive and unchanged until then.
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE) < 0) {
            // The archive takes over the source only when zip_file_add succeeds, so after a
            // failure it is freed here; a null source is accepted. Discarding then drops the
            // archive without writing it.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // Packing and writing happen here, so a full disk or a bad source shows only in this result.
    return zip_close(z) == 0;
}

// Each row has one cell holding its own row number: sheetXml(3) puts 1, 2 and 3 in A1 to A3.
QByteArray sheetXml(int rows)
{
    QByteArray xml = "<worksheet><sheetData>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r)
               + "</v></c></row>";
    return xml + "</sheetData></worksheet>";
}

// Sheets are named S1, S2 and so on by position, while sheetIds says which relationship each one
// uses, and an id may be repeated. activeTab counts from zero.
QByteArray workbookXml(const QList<QByteArray> &sheetIds, int activeTab)
{
    QByteArray xml = "<workbook xmlns:r=\"r\"><bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab)
                     + "\"/></bookViews><sheets>";
    for (int i = 0; i < sheetIds.size(); ++i)
        xml += "<sheet name=\"S" + QByteArray::number(i + 1) + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"" + sheetIds[i]
               + "\"/>";
    return xml + "</sheets></workbook>";
}

// Targets are relative to the xl folder. Books packed with sheet1 alone share this table, so there
// rId2 points at a part that is absent.
const QByteArray kRels = "<Relationships>"
                         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"
                         "</Relationships>";

} // namespace

TEST_F(XlsxTest, OnlyTheActiveSheetIsUnpacked)
{
    // The other sheet is damaged: an import of the active one never sees it.
    const QString damagedOther = path(QStringLiteral("other.xlsx"));
    ASSERT_TRUE(writeParts(damagedOther, {{"xl/workbook.xml", workbookXml({"rId1", "rId2"}, 1)},
                                          {"xl/_rels/workbook.xml.rels", kRels},
                                          {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"x"},
                                          {"xl/worksheets/sheet2.xml", sheetXml(3)}}));
    mv::XlsxBook book;
    QString error;
    ASSERT_TRUE(book.open(damagedOther, &error)) << error.toStdString();
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(book.activeIndex(), 1);
    EXPECT_EQ(book.activeSheet().rowCount(), 3);
    EXPECT_EQ(book.activeSheet().text(3, 1), QStringLiteral("3"));

    // Thousands of entries naming one part: it is unpacked once, within the limit that a
    // part read for every entry would pass many times over.
    const QByteArray part = sheetXml(200);
    const QString sameSheet = path(QStringLiteral("same.xlsx"));
    ASSERT_TRUE(writeParts(sameSheet, {{"xl/workbook.xml", workbookXml(QList<QByteArray>(3000, "rId1"), 0)},
                                       {"xl/_rels/workbook.xml.rels", kRels},
                                       {"xl/worksheets/sheet1.xml", part}}));
    // The part is about 8,700 bytes, so the limit is near 435,000, with room for the sheet list of
    // some 142,000. Unpacking the part for all 3000 entries would take about 26 million.
    book.setUnpackLimit(4 * part.size() + 400000);
    ASSERT_TRUE(book.open(sameSheet, &error)) << error.toStdString();
    EXPECT_EQ(book.sheetCount(), 3000);
    EXPECT_EQ(book.activeSheet().rowCount(), 200);
}

TEST_F(XlsxTest, WorkbooksUnpackingPastTheLimitAreRefused)
{
    const QByteArray part = sheetXml(2000);
    const QString file = path(QStringLiteral("big.xlsx"));
    ASSERT_TRUE(writeParts(
        file, {{"xl/workbook.xml", workbookXml({"rId1"}, 0)}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/worksheets/sheet1.xml", part}}));
    // The packed file is smaller than even the lower limit set below, so the refusal there can
    // come only from the unpacked size.
    ASSERT_LT(QFileInfo(file).size(), part.size() / 4) << "the part packs small";
    mv::XlsxBook book;
    QString error;
    // The part is about 92,700 bytes, and the extra 100,000 leaves room for the two small parts.
    // The same file passes here and fails below, so only the limit makes the difference.
    book.setUnpackLimit(part.size() + 100000);
    ASSERT_TRUE(book.open(file, &error)) << error.toStdString();
    EXPECT_EQ(book.activeSheet().rowCount(), 2000);

    book.setUnpackLimit(part.size() / 2);
    EXPECT_FALSE(book.open(file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("解压后过大"))) << error.toStdString();
    // The book still held the sheet from the successful open, so this shows that a failed open
    // clears it. activeSheet can still be called then and gives a sheet with no rows.
    EXPECT_EQ(book.sheetCount(), 0);
    EXPECT_EQ(book.activeSheet().rowCount(), 0);
    EXPECT_GE(mv::XlsxBook::kDefaultUnpackLimit, qint64(256) * 1024 * 1024);
}

TEST(XlsxRef, CellReferences)
{
    struct Case {
        const char *ref;
        bool ok;
        int row, col;
    };
    // Letters count in base 26 with A as 1: AA is 26 + 1 = 27, and XFD is 24 * 676 + 6 * 26 + 4 =
    // 16384, the last column. XFE and row 1048577 are each one past the end. Small letters are
    // accepted.
    const Case cases[] = {{"A1", true, 1, 1}, {"Z10", true, 10, 26}, {"AA3", true, 3, 27},     {"XFD1048576", true, 1048576, 16384},
                          {"a2", true, 2, 1}, {"1A", false, 0, 0},   {"A0", false, 0, 0},      {"A", false, 0, 0},
                          {"", false, 0, 0},  {"XFE1", false, 0, 0}, {"A1048577", false, 0, 0}};
    for (const Case &c : cases) {
        int row = 0, col = 0;
        EXPECT_EQ(mv::parseCellRef(QString::fromLatin1(c.ref), row, col), c.ok) << c.ref;
        // After a refusal row and col are not looked at, so the test promises nothing about their
        // values.
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.ref;
            EXPECT_EQ(col, c.col) << c.ref;
        }
    }
}
