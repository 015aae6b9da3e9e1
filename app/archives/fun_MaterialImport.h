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

#include "fun_ArchiveSheetImport.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

class TDataSet;
namespace mv {
class XlsxSheet;
}

// The import's result: the one result of every import (fun_ArchiveSheetImport.h). Besides
// Done it ends NotOpened, FormatError ("Excel数据格式错误！"), Problems (codes that fit no
// level), BadRow (a cell of row badRow cannot be stored) or Failed (a statement failed at
// row badRow); in every case but Done nothing was imported.
using TMaterialImportResult = TImportResult;

// The 21 captions of row 1.
extern const QStringList g_slMaterialImportCaptions;

// Imports the active sheet of the workbook at path into "tb" + period + "_clda" on the main
// connection. An old binary workbook (.xls) is refused with a message that asks for .xlsx.
// existing: the data set the existing codes are read with (the main connection's when null).
TMaterialImportResult ImportMaterialsFromFile(mv::Connection &conn, const QString &path, int mode, const QString &period,
                                              TDataSet *existing = nullptr);
TMaterialImportResult ImportMaterialSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, int mode, const QString &period,
                                          TDataSet *existing = nullptr);

// Rebuilds the level and leaf columns of the period's material table in a transaction of
// its own; a failure is rolled back and not reported. False when it was rolled back.
bool RebuildMaterialLevels(mv::Connection &conn, const QString &period);
