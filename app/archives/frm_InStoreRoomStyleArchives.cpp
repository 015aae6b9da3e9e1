/*
 * Gives the generic archive form its in-store type data: a spec of captions and messages, and
 * overrides that read, number, save, check, delete and print the records. The overrides that touch
 * the type records build a short-lived TInStoreRoomStyle over the shared POSelect query and the
 * form's Period, so they keep no record between calls. CodeInUse and PrintSql instead name period
 * tables directly.
 */
#include "frm_InStoreRoomStyleArchives.h"

#include "AdvGrids.h"
#include "Database.h"
#include "cls_InStoreRoomStyleArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_FlatArchiveRoutines.h"

QPointer<TfrmInStoreRoomStyleArchives> frmInStoreRoomStyleArchives;

namespace {

TFlatArchiveForm::Spec typeSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("入库类型维护");
    s.gridName = QStringLiteral("sgdInStoreRoomStyle");
    s.editorName = QStringLiteral("edtInStoreRoomStyle");
    // The three columns are number, name and remark, in the order SaveRow reads cells 0, 1 and 2
    // and PrintSql selects its fields; printCaptions below follows it too, so a change of order
    // must be made in all four places.
    s.columns = {{QStringLiteral("入库类型编码"), 110, 4}, {QStringLiteral("入库类型名称"), 323, 50}, {QStringLiteral("备    注"), 346, 40}};
    s.typeKeys = true;
    s.exitSavesRow = true;
    s.trimOnClose = false;
    s.label = QStringLiteral("入库类型编码：");
    s.deleteQuestion = QStringLiteral("是否删除选定的入库类型？");
    s.duplicateMessage = QStringLiteral("入库类型编码：%1已存在，请检查！");
    s.replaceQuestion = QStringLiteral("是否覆盖入库类型编码：%1？");
    s.printTitle = QStringLiteral("入库类型档案");
    s.printCaptions = {QStringLiteral("入库类型编码"), QStringLiteral("入库类型名称"), QStringLiteral("备注")};
    return s;
}

} // namespace

TfrmInStoreRoomStyleArchives::TfrmInStoreRoomStyleArchives(QWidget *parent) : TFlatArchiveForm(typeSpec(), parent)
{
    setObjectName(QStringLiteral("frmInStoreRoomStyleArchives"));
}

bool TfrmInStoreRoomStyleArchives::FillGrid()
{
    TInStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    return record.FillGrid(Grid, LastColumnWidth);
}

QString TfrmInStoreRoomStyleArchives::GetNextCode()
{
    TInStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    return record.GetNextCode();
}

void TfrmInStoreRoomStyleArchives::SaveRow(int row)
{
    // A row past the last one, or one still lacking its number or name, is left unsaved without a
    // message.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty() || Cell(1, row).trimmed().isEmpty())
        return;
    bool ok = false;
    // The number is stored in plain form: "0012" becomes 12 and is saved as "12", while "1a" fails
    // the conversion and nothing is saved.
    const int number = Cell(0, row).trimmed().toInt(&ok);
    if (!ok)
        return;
    TInStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    record.f_rklxbm = QString::number(number);
    record.f_rklxmc = Cell(1, row);
    record.f_bz = Cell(2, row);
    record.SaveRecord();
}

bool TfrmInStoreRoomStyleArchives::CodeInUse(const QString &code, int mode)
{
    // Use is looked up in the period's _clrk table, not in the _rklxda table that PrintSql lists.
    return TypeNumberInUse(spec().label, mv::periodTable(Period, QStringLiteral("_clrk")), QStringLiteral("f_rklxbm"), code, mode);
}

bool TfrmInStoreRoomStyleArchives::DeleteCode(const QString &code)
{
    TInStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    record.f_rklxbm = code;
    return record.DeleteRecord();
}

QString TfrmInStoreRoomStyleArchives::PrintSql(QVariantList &) const
{
    return QStringLiteral("select f_rklxbm,f_rklxmc,f_bz from ") + mv::periodTable(Period, QStringLiteral("_rklxda"))
           + QStringLiteral(" order by f_rklxbm");
}
