/*
 * Binds the shared type-archive code to the in-store type table and columns.
 */
#include "cls_InStoreRoomStyleArchives.h"

TInStoreRoomStyle::TInStoreRoomStyle(TDataSet **query, const QString &period)
    : TTypeDocuments(query, period, QStringLiteral("_rklxda"), QStringLiteral("f_rklxbm"), QStringLiteral("f_rklxmc"))
{
}
