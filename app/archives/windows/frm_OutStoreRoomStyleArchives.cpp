/*
 * Sets up the shared type archive form for the outbound types: it gives the captions, column
 * widths and messages, the service kind, and the record that a row's texts are turned into.
 */
#include "frm_OutStoreRoomStyleArchives.h"

#include "cls_OutStoreRoomStyleArchives.h"
#include "dmd_ArchivesDataModule.h"

QPointer<TfrmOutStoreRoomStyleArchives> frmOutStoreRoomStyleArchives;

namespace {

TFlatArchiveForm::Spec typeSpec()
{
    TFlatArchiveForm::Spec s = TTypeArchiveForm::TypeSpec(QStringLiteral("出库"), QStringLiteral("OutStoreRoomStyle"), {129, 192, 455});
    s.trimOnClose = true;
    s.duplicateMessage = QStringLiteral("出库类型编码：%1已经存在，请检查！");
    return s;
}

} // namespace

TfrmOutStoreRoomStyleArchives::TfrmOutStoreRoomStyleArchives(QWidget *parent)
    : TTypeArchiveForm(typeSpec(), TypeArchiveService::OutStoreTypes, parent)
{
    setObjectName(QStringLiteral("frmOutStoreRoomStyleArchives"));
}

// Builds a fresh record for the current period from the three texts, taken over unchanged; the
// caller owns it. Creating it stores nothing by itself.
std::unique_ptr<TTypeDocuments> TfrmOutStoreRoomStyleArchives::NewRecord(const QString &number, const QString &name,
                                                                         const QString &remark) const
{
    auto record = std::make_unique<TOutStoreRoomStyle>(&CreatePOSDM()->POSelect, Period);
    record->f_cklxbm = number;
    record->f_cklxmc = name;
    record->f_bz = remark;
    return record;
}
