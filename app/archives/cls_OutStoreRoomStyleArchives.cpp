/*
 * Binds the shared type-archive code to the out-store type table and columns.
 */
#include "cls_OutStoreRoomStyleArchives.h"

TOutStoreRoomStyle::TOutStoreRoomStyle(TDataSet **query, const QString &period)
    : TTypeDocuments(query, period, QStringLiteral("_cklxda"), QStringLiteral("f_cklxbm"), QStringLiteral("f_cklxmc"))
{
}
