// The deletes of the store-room, material-clerk and store-room position archives as their
// windows run them,
// without the windows: a code that bills or stock totals of the period name has business and
// is neither deleted nor changed; the rule is decided here by queries, and the windows only
// show what it says.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>

namespace mv {
class Connection;
}

namespace StoreRoomService {

// "仓库编码：", the label every message of the archive starts with.
QString CodeLabel();
// label + code + "已经发生业务，不能删除！" (mode 0) or "…不能修改！" (any other mode) when the
// period's stock totals (by material or by batch) hold the store room; empty otherwise.
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode);
// Deletes the store room, refused with InUseRefusal(…, 0) while it is in use; failed (without
// a message) when the statement fails, and then nothing is changed.
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);

} // namespace StoreRoomService

namespace MaterialManService {

// "货物员编码：".
QString CodeLabel();
// The same rule over the in-store lines (f_ywybm) and the out-store lines (f_clybm).
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode);
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);

} // namespace MaterialManService

namespace StoreRoomPositionService {

// "仓位名称：".
QString CodeLabel();
// The same rule over the period's stock totals (by material or by batch) of the position in
// its store room.
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, int mode);
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position);

} // namespace StoreRoomPositionService
