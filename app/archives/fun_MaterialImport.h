// Loading materials from a spreadsheet into the material table of a period.
//
// The workbook's active sheet holds the captions in row 1 and one material a row from row
// 2 in 21 columns (code, article number, name, bar code, origin, size and model, tax rate,
// standard unit, middle-pack unit and ratio, large-pack unit and ratio, level, leaf flag,
// last price, planned cost, maximum and minimum stock, category, shelf life, photo). The
// data rows end before the first row whose code cell is empty.
//
// The rows go in as one unit: every numeric cell must read as a number (level, leaf flag,
// category and shelf life as whole numbers) and every text must fit its column, or the
// import stops at that row with its number and nothing of it is kept. Every code must fit a
// level of the scheme CLJB, or the rows whose codes do not are listed and nothing is
// imported: such a code could never be reached in the material tree. Afterwards the level
// and leaf columns of the table are rebuilt from the scheme.
#pragma once

#include <QString>
#include <QStringList>

class TDataSet;
namespace mv {
class XlsxSheet;
}

// What to do with a code that is already in the table.
enum TImportMode { imSkip = 1, imCover = 2 };

struct TMaterialImportResult {
    enum Status {
        Done,          // the rows are in (also when there was no data row)
        NotOpened,     // the file is no .xlsx workbook; message says why
        FormatError,   // row 1 carries none of the 21 captions: "Excel数据格式错误！"
        BadRow,        // a cell of row badRow cannot be stored; nothing was imported
        Problems,      // codes that fit no level of CLJB; message lists their rows; nothing imported
        Failed         // a statement failed at row badRow; nothing was imported
    };
    Status status = Done;
    int dataRows = 0;   // rows 2 to n of the sheet
    int inserted = 0;   // new codes
    int replaced = 0;   // existing codes replaced (cover mode)
    int skipped = 0;    // existing codes left as they were (skip mode)
    int badRow = 0;
    QString message;
};

// The 21 captions of row 1.
extern const QStringList g_slMaterialImportCaptions;

// Imports the active sheet of the workbook at path into "tb" + period + "_clda" on the main
// connection. An old binary workbook (.xls) is refused with a message that asks for .xlsx.
// existing: the data set the existing codes are read with (the main connection's when null).
TMaterialImportResult ImportMaterialsFromFile(const QString &path, int mode, const QString &period,
                                              TDataSet *existing = nullptr);
TMaterialImportResult ImportMaterialSheet(const mv::XlsxSheet &sheet, int mode, const QString &period,
                                          TDataSet *existing = nullptr);

// Rebuilds the level and leaf columns of the period's material table in a transaction of
// its own; a failure is rolled back and not reported. False when it was rolled back.
bool RebuildMaterialLevels(const QString &period);
