// Loading opening stock lines from a spreadsheet. Each sheet row becomes one row of the
// period's "_clkccsh" table, every column from the sheet (bill number, line number, dates,
// store room, position, material, operator, deleted flag), its figures at their decimals
// (OpeningFigure), and is posted to the period totals as a saved line is; a row the sheet
// marks deleted (IsLiveOpeningRow) is stored but not posted. A row whose bill number and line
// number are stored already is skipped, or in cover mode replaces the stored one after that
// one was taken out of the totals.
//
// Every row is checked before anything is written: the required cells, store rooms and
// materials that exist, with store positions in use a position (仓位编码) its store room has
// where the row names one ("…的仓位编码不正确"), a maker (制单人编码) that is a stored operator
// where the row names one, numbers that read as numbers and texts that fit their columns; the
// problems are listed with
// their sheet row numbers. The rows then go in as one unit: a failing row leaves nothing of
// the import behind. The makers stay stored until the rows are in (LockOperators): a row
// whose maker another desktop removed meanwhile fails the import and names the row.
//
// The change of stock is checked as a bill save's, under the bill locks of the sheet's
// numbers and the stock locks, before anything is written (the current period's only): every
// row together, what the rows replace or mark deleted taken out and what they bring in added,
// by store room, material and batch. Unless negative stock is allowed no stock may fall below
// zero ("…小于减少数量…，不能导入！"), and where a stored line is taken out or a row is judged
// (StockLineJudged, the one rule of every new bill) no stock may be left with more value against
// its quantity ("…减少后库存数量将为…，不能导入！"). Each stock refused is listed with the sheet
// rows that change it, each position alone, then the positions of a stock that fail only
// together ("第2、3行："), and nothing is written (Problems).
#pragma once

#include "fun_ArchiveSheetImport.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

namespace mv {
class XlsxSheet;
}

// Row 1 of the sheet: the 17 titles.
extern const QStringList g_slOpeningStockImportTitles;

// The import's result: the one result of every import (fun_ArchiveSheetImport.h). Besides
// Done it ends Empty (the sheet's first cell or first title is empty: nothing happened),
// NotOpened, FormatError ("Excel数据格式错误！"), Problems (listed; nothing written) or
// Failed (a statement failed; nothing written; message names the row).
using TOpeningImportResult = TImportResult;

// mode: imSkip or imCover.
TOpeningImportResult ImportOpeningStockSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, const QString &period, bool batchMode,
                                             int mode);
TOpeningImportResult ImportOpeningStockFile(mv::Connection &conn, const QString &path, const QString &period, bool batchMode, int mode);

// Whether a row of the table holds the value in the column f_ + suffix.
bool RecordExistsByCode(mv::Connection &conn, const QString &table, const QString &suffix, const QString &value);
