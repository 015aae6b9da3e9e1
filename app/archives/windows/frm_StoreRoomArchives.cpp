/*
 * Fills in the flat archive base window for store rooms. The specification built here hands the
 * base its columns, texts and switches, and the overrides give it the store-room work behind them.
 * Listing, the next code and printing go through a TStoreRoom record on the POSelect query, while
 * saves, deletions and in-use tests go to StoreRoomService on the main connection. All of them
 * carry Period, so they work on the archive of the period the window holds.
 */
#include "frm_StoreRoomArchives.h"
#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "Database.h"
#include "cls_StoreRoomArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_FlatArchiveService.h"

QPointer<TfrmStoreRoomArchives> frmStoreRoomArchives;

namespace {

TFlatArchiveForm::Spec storeRoomSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("仓库档案管理");
    s.gridName = QStringLiteral("sgdStoreRoom");
    s.editorName = QStringLiteral("edtStoreRoom");
    s.columns = {{QStringLiteral("仓库编码"), 144, 4},
                 {QStringLiteral("仓库名称"), 156, 20},
                 {QStringLiteral("负 责 人"), 129, 16},
                 {QStringLiteral("电    话"), 154, 20},
                 {QStringLiteral("IP  地  址"), 193, 20}};
    s.hasRefresh = true;
    s.hasImport = true;
    s.closeKeepsRefusedRow = true;
    s.label = StoreRoomService::CodeLabel();
    s.deleteQuestion = QStringLiteral("是否删除选定的仓库？");
    // A literal %1 is passed as the code, so the service's own wording comes back with a
    // placeholder still to be filled by arg().
    s.duplicateMessage = StoreRoomService::DuplicateRefusal(QStringLiteral("%1"));
    s.replaceQuestion = QStringLiteral("是否覆盖仓库编码：%1?");
    s.printTitle = QStringLiteral("仓库档案");
    s.printPageLine = true;
    // The same five headings as the grid's, without the spaces that pad them there.
    s.printCaptions = {QStringLiteral("仓库编码"), QStringLiteral("仓库名称"), QStringLiteral("负责人"), QStringLiteral("电话"),
                       QStringLiteral("IP地址")};
    return s;
}

} // namespace

TfrmStoreRoomArchives::TfrmStoreRoomArchives(QWidget *parent) : TFlatArchiveForm(storeRoomSpec(), parent)
{
    setObjectName(QStringLiteral("frmStoreRoomArchives"));
}

bool TfrmStoreRoomArchives::FillGrid()
{
    TStoreRoom record(&CreatePOSDM()->POSelect, Period);
    return ShowFlatRows(Grid, record.ListRows(), LastColumnWidth);
}

QString TfrmStoreRoomArchives::GetNextCode()
{
    TStoreRoom record(&CreatePOSDM()->POSelect, Period);
    return record.GetNextCode();
}

void TfrmStoreRoomArchives::SaveRow(int row)
{
    // The empty string stands for "no code replaced"; the outcome is dropped, so a caller that
    // needs it must use SaveRowReplacing.
    SaveRowReplacing(row, QString());
}

bool TfrmStoreRoomArchives::SaveRowReplacing(int row, const QString &replaced)
{
    // True here means nothing to store, not stored: a row past the end, or one still lacking its
    // code or name, is passed over without a message.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty() || Cell(1, row).trimmed().isEmpty())
        return true;
    // Worked out once, so that the service and the display of its result go by the same kind of
    // save.
    const TFlatRowSave how = RowSave(row, replaced);
    return ShowRowSave(
        row, how,
        StoreRoomService::Save(MainConnection(), Period, Cell(0, row), Cell(1, row), Cell(2, row), Cell(3, row), Cell(4, row), how));
}

bool TfrmStoreRoomArchives::CodeInUse(const QString &code, int mode)
{
    return ShowRefusal(StoreRoomService::InUseRefusal(MainConnection(), Period, code, mode));
}

bool TfrmStoreRoomArchives::DeleteCode(const QString &code)
{
    // The service's message is dropped here; DeleteAskedCode runs the same deletion and passes the
    // whole result on for display.
    return StoreRoomService::Delete(MainConnection(), Period, code).ok();
}

bool TfrmStoreRoomArchives::DeleteAskedCode(const QString &code)
{
    return ShowServiceResult(StoreRoomService::Delete(MainConnection(), Period, code));
}

std::unique_ptr<TFlatDocuments> TfrmStoreRoomArchives::PrintRecord() const
{
    return std::make_unique<TStoreRoom>(&CreatePOSDM()->POSelect, Period);
}

TArchiveImportSpec TfrmStoreRoomArchives::ImportSpec() const
{
    TArchiveImportSpec s;
    s.titles = {QStringLiteral("仓库编号"), QStringLiteral("仓库名称"), QStringLiteral("负责人"), QStringLiteral("电话"),
                QStringLiteral("IP地址")};
    s.table = mv::periodTable(Period, QStringLiteral("_ckda"));
    s.columns = {{QStringLiteral("f_ckbm"), 1, TArchiveImportColumn::Text, 12, {}},
                 {QStringLiteral("f_ckmc"), 2, TArchiveImportColumn::Text, 20, {}},
                 {QStringLiteral("f_fzr"), 3, TArchiveImportColumn::Text, 16, {}},
                 {QStringLiteral("f_dh"), 4, TArchiveImportColumn::Text, 20, {}},
                 {QStringLiteral("f_ip"), 5, TArchiveImportColumn::Text, 20, {}}};
    // Counts from 0 into the columns above, as cells does in the check, although the column
    // entries themselves are numbered from 1: key 0 is f_ckbm.
    s.keyColumns = {0};
    // Both tests run, so a row 3 with neither code nor name gives two lines, the second with
    // nothing after its colon.
    s.check = [](int row, const QStringList &cells) {
        QStringList lines;
        if (cells[0].isEmpty())
            lines << QStringLiteral("第%1行仓库编码不能为空").arg(row);
        if (cells[1].isEmpty())
            lines << QStringLiteral("第%1行仓库编码:%2的仓库名称不能为空").arg(row).arg(cells[0]);
        return lines;
    };
    return s;
}
