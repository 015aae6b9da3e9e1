/*
 * Fits the shared type archive form to in-store types by giving it a spec, a service table and a
 * record maker.
 */
#include "frm_InStoreRoomStyleArchives.h"

#include "cls_InStoreRoomStyleArchives.h"
#include "dmd_ArchivesDataModule.h"

QPointer<TfrmInStoreRoomStyleArchives> frmInStoreRoomStyleArchives;

namespace {

// A free function, because the base class needs the finished spec before this object exists.
TFlatArchiveForm::Spec typeSpec()
{
    TFlatArchiveForm::Spec s = TTypeArchiveForm::TypeSpec(QStringLiteral("入库"), QStringLiteral("InStoreRoomStyle"), {110, 323, 346});
    s.trimOnClose = false;
    return s;
}

} // namespace

TfrmInStoreRoomStyleArchives::TfrmInStoreRoomStyleArchives(QWidget *parent)
    : TTypeArchiveForm(typeSpec(), TypeArchiveService::InStoreTypes, parent)
{
    setObjectName(QStringLiteral("frmInStoreRoomStyleArchives"));
}

// Only fills a record for the current Period and hands its ownership to the caller; nothing is
// written to the database here.
std::unique_ptr<TTypeDocuments> TfrmInStoreRoomStyleArchives::NewRecord(const QString &number, const QString &name,
                                                                        const QString &remark) const
{
    auto record = std::make_unique<TInStoreRoomStyle>(&CreatePOSDM()->POSelect, Period);
    record->f_rklxbm = number;
    record->f_rklxmc = name;
    record->f_bz = remark;
    return record;
}
