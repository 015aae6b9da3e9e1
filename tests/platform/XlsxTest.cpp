#include "XlsxReader.h"
#include "TestHarness.h"

#include <QDate>
#include <QFile>
#include <xlsxwriter.h>

class XlsxTest : public mvtest::WorkspaceTest {
protected:
    // Two sheets, the second active: what a user saves after working in it.
    QString writeBook(bool constantMemory)
    {
        const QByteArray file = path(QStringLiteral("book.xlsx")).toUtf8();
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;   // inline strings
        lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
        lxw_worksheet *other = workbook_add_worksheet(wb, "其他");
        lxw_worksheet *ws = workbook_add_worksheet(wb, "材料");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(other, 0, 0, "not this one", nullptr);
        worksheet_write_string(ws, 0, 0, "材料编码", nullptr);
        worksheet_write_string(ws, 0, 1, "材料名称", nullptr);
        worksheet_write_string(ws, 0, 6, "货物税率", nullptr);
        worksheet_write_string(ws, 1, 0, "0101", nullptr);
        worksheet_write_string(ws, 1, 1, " 钢材 ", nullptr);
        worksheet_write_number(ws, 1, 6, 17, nullptr);
        worksheet_write_number(ws, 2, 0, 101, nullptr);
        worksheet_write_number(ws, 2, 6, 0.17, nullptr);
        worksheet_write_boolean(ws, 3, 0, 1, nullptr);
        lxw_datetime dt = {2026, 12, 12, 0, 0, 0};
        worksheet_write_datetime(ws, 3, 1, &dt, date);
        worksheet_write_number(ws, 3, 2, 3.14159265358979, nullptr);
        worksheet_write_number(ws, 9, 25, 1e20, nullptr);   // Z10
        worksheet_activate(ws);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path(QStringLiteral("book.xlsx"));
    }
};

TEST_F(XlsxTest, CellsReadAsASpreadsheetProgramGivesThem)
{
    for (bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        mv::XlsxBook book;
        QString error;
        ASSERT_TRUE(book.open(writeBook(constantMemory), &error)) << error.toStdString();
        EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("其他"), QStringLiteral("材料")}));
        ASSERT_EQ(book.activeIndex(), 1);
        const mv::XlsxSheet &s = book.activeSheet();
        EXPECT_EQ(s.rowCount(), 10);
        EXPECT_EQ(s.columnCount(), 26);
        struct Case { int row, col; const char *text; };
        const Case cases[] = {
            {1, 1, "材料编码"}, {1, 7, "货物税率"}, {2, 1, "0101"}, {2, 2, " 钢材 "}, {2, 7, "17"},
            {3, 1, "101"}, {3, 7, "0.17"}, {4, 1, "True"}, {4, 2, "2026-12-12"},
            {4, 3, "3.14159265358979"}, {10, 26, "1e+20"}, {2, 3, ""}, {99, 99, ""}, {0, 1, ""},
        };
        for (const Case &c : cases)
            EXPECT_EQ(s.text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
        EXPECT_EQ(s.cell(4, 2).toDate(), QDate(2026, 12, 12));
        EXPECT_EQ(s.cell(3, 1).metaType().id(), QMetaType::Double);
        EXPECT_FALSE(s.cell(2, 3).isValid());
    }
}

TEST_F(XlsxTest, FilesThatAreNoWorkbookAreRefused)
{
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

TEST(XlsxRef, CellReferences)
{
    struct Case { const char *ref; bool ok; int row, col; };
    const Case cases[] = {{"A1", true, 1, 1}, {"Z10", true, 10, 26}, {"AA3", true, 3, 27},
                          {"XFD1048576", true, 1048576, 16384}, {"a2", true, 2, 1},
                          {"1A", false, 0, 0}, {"A0", false, 0, 0}, {"A", false, 0, 0},
                          {"", false, 0, 0}, {"XFE1", false, 0, 0}, {"A1048577", false, 0, 0}};
    for (const Case &c : cases) {
        int row = 0, col = 0;
        EXPECT_EQ(mv::parseCellRef(QString::fromLatin1(c.ref), row, col), c.ok) << c.ref;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.ref;
            EXPECT_EQ(col, c.col) << c.ref;
        }
    }
}
