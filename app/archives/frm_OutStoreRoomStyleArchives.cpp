/*
 * Gives the generic archive form its out-store type data: a spec of captions and messages, and
 * overrides that read, number, save, check, delete and print the records. The type records are
 * reached through a TOutStoreRoomStyle made afresh in each call over the shared POSelect query and
 * the form's Period, so a changed Period takes effect with the next call. CodeInUse and PrintSql
 * name their period tables themselves.
 */
#include "frm_OutStoreRoomStyleArchives.h"

#include "AdvGrids.h"
#include "Database.h"
#include "cls_OutStoreRoomStyleArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_FlatArchiveRoutines.h"

QPointer<TfrmOutStoreRoomStyleArchives> frmOutStoreRoomStyleArchives;

namespace {

TFlatArchiveForm::Spec typeSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("出库类型维护");
    s.gridName = QStringLiteral("sgdOutStoreRoomStyle");
    s.editorName = QStringLiteral("edtOutStoreRoomStyle");
    // Number, name and remark stand in the order of cells 0, 1 and 2 in SaveRow, of printCaptions
    // and of the fields in PrintSql; they have to stay in step.
    s.columns = {{QStringLiteral("出库类型编码"), 129, 4}, {QStringLiteral("出库类型名称"), 192, 50}, {QStringLiteral("备    注"), 455, 40}};
    s.typeKeys = true;
    s.exitSavesRow = true;
    s.trimOnClose = true;
    s.label = QStringLiteral("出库类型编码：");
    s.deleteQuestion = QStringLiteral("是否删除选定的出库类型？");
    s.duplicateMessage = QStringLiteral("出库类型编码：%1已经存在，请检查！");
    s.replaceQuestion = QStringLiteral("是否覆盖出库类型编码：%1？");
    s.printTitle = QStringLiteral("出库类型档案");
    s.printCaptions = {QStringLiteral("出库类型编码"), QStringLiteral("出库类型名称"), QStringLiteral("备注")};
    return s;
}

} // namespace

TfrmOutStoreRoomStyleArchives::TfrmOutStoreRoomStyleArchives(QWidget *parent) : TFlatArchiveForm(typeSpec(), parent)
{
    setObjectName(QStringLiteral("frmOutStoreRoomStyleArchives"));
}

bool TfrmOutStoreRoomStyleArchives::FillGrid()
{
    TOutStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    return record.FillGrid(Grid, LastColumnWidth);
}

QString TfrmOutStoreRoomStyleArchives::GetNextCode()
{
    TOutStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    return record.GetNextCode();
}

void TfrmOutStoreRoomStyleArchives::SaveRow(int row)
{
    // An incomplete row is passed over silently, so a line being typed is not stored before it has
    // both number and name.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty() || Cell(1, row).trimmed().isEmpty())
        return;
    bool ok = false;
    // Converting to a number and back drops blanks and leading zeros: " 007 " is saved as "7".
    // Text that is no whole number leaves the row unsaved.
    const int number = Cell(0, row).trimmed().toInt(&ok);
    if (!ok)
        return;
    TOutStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    record.f_cklxbm = QString::number(number);
    record.f_cklxmc = Cell(1, row);
    record.f_bz = Cell(2, row);
    record.SaveRecord();
}

bool TfrmOutStoreRoomStyleArchives::CodeInUse(const QString &code, int mode)
{
    return TypeNumberInUse(spec().label, mv::periodTable(Period, QStringLiteral("_clck")), QStringLiteral("f_cklxbm"), code, mode);
}

bool TfrmOutStoreRoomStyleArchives::DeleteCode(const QString &code)
{
    TOutStoreRoomStyle record(&CreatePOSDM()->POSelect, Period);
    record.f_cklxbm = code;
    return record.DeleteRecord();
}

QString TfrmOutStoreRoomStyleArchives::PrintSql(QVariantList &) const
{
    // The statement has no placeholders, so the list of values is left untouched; the period
    // enters through the table name.
    return QStringLiteral("select f_cklxbm,f_cklxmc,f_bz from ") + mv::periodTable(Period, QStringLiteral("_cklxda"))
           + QStringLiteral(" order by f_cklxbm");
}
