// The saves and deletes of the flat archives (store rooms, material clerks, store-room
// positions, in-store and out-store types) as their windows run them, without the windows:
// each save or delete is one unit of work on the connection handed in, the read whether the
// code is stored and the insert or update together. A code that bills or stock totals of the
// period name has business and is neither deleted nor changed; the rule is decided here by
// queries, and the windows only show what it says.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>

namespace mv {
class Connection;
}

// How the save of a row stands to the stored rows. A row the window listed, or saved before,
// is updated under its code. A row the window adds, and a row whose code the user changed,
// claim a code that must still be free when they are written: another desktop may have stored
// it since the window listed its rows, and its row is not overwritten but the save refused in
// the archive's words for a code that exists (DuplicateRefusal).
struct TFlatRowSave {
    // The row is not stored yet: its code is added.
    bool adding = false;
    // The stored code the row had before the user changed it; empty when none. The old code
    // must have no business; the row is written under the new code and the old row deleted in
    // one unit of work, both or neither. A failure then says that the code was not changed and
    // the old row kept (ChangeFailedPrefix), before the reason.
    QString replaces;
};

// label + old code + "未能改为" + new code + "，原记录保留。": how a failed change of a code
// begins its message.
QString ChangeFailedPrefix(const QString &label, const QString &oldCode, const QString &newCode);
// label + code + "已被其他用户删除或修改，请刷新后重新输入！": a row the window loaded (or whose
// code it changes) that another desktop changed or deleted meanwhile is not written again.
QString StaleRowRefusal(const QString &label, const QString &code);

namespace StoreRoomService {

// "仓库编码：", the label every message of the archive starts with.
QString CodeLabel();
// label + code + "已经发生业务，不能删除！" (mode 0) or "…不能修改！" (any other mode) when the
// period's stock totals (by material or by batch) hold the store room; empty otherwise.
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode);
// Deletes the store room, refused with InUseRefusal(…, 0) while it is in use; failed (without
// a message) when the statement fails, and then nothing is changed.
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);
// "仓库编码：{code}已经存在，请检查！".
QString DuplicateRefusal(const QString &code);
// Inserts the store room, or updates name, head, telephone and address of the stored one, as
// how says (TFlatRowSave); saved: 1 inserted, 2 updated. Refused or failed, nothing is
// changed, and a failure says its kind.
TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &head,
                    const QString &phone, const QString &address, const TFlatRowSave &how = {});

} // namespace StoreRoomService

namespace MaterialManService {

// "货物员编码：".
QString CodeLabel();
// The same rule over the in-store lines (f_ywybm) and the out-store lines (f_clybm).
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode);
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);
// "货物编码：{code}已经存在，请检查", the window's own words.
QString DuplicateRefusal(const QString &code);
// Inserts or updates the clerk as how says; the department is given by its name as the window
// shows it (the lowest code of that name; none when no department has it).
TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &departmentName,
                    const TFlatRowSave &how = {});

} // namespace MaterialManService

namespace StoreRoomPositionService {

// "仓位名称：".
QString CodeLabel();
// The same rule over the period's stock totals (by material or by batch) of the position in
// its store room.
QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, int mode);
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position);
// "仓位名称：{position}已经存在，请检查！".
QString DuplicateRefusal(const QString &position);
// "仓库编码：{code}已被其他用户删除或修改，仓位没有保存！请重新打开仓位档案选择仓库。": the store
// room chosen in the window is no longer stored under its code.
QString StoreRoomGoneRefusal(const QString &storeCode);
// Inserts the position of the store room or updates its remark, as how says; a position
// renamed is refused while the new name or the old one has business in the store room, and
// any save while the store room is not stored under its code (StoreRoomGoneRefusal).
TServiceResult Save(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, const QString &remark,
                    const TFlatRowSave &how = {});

} // namespace StoreRoomPositionService

namespace TypeArchiveService {

// The in-store types (table "_rklxda", used by the in-store lines) and the out-store types
// ("_cklxda", used by the out-store lines).
enum TTypeKind { InStoreTypes, OutStoreTypes };

// "入库类型编码：" or "出库类型编码：".
QString CodeLabel(TTypeKind kind);
// label + the number in four digits + "已经发生业务，不能删除！" (mode 0) or "…不能修改！" when the
// period's stock lines of the kind's direction hold the number (compared as a number); empty
// otherwise, and for a number that is no whole number.
QString InUseRefusal(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number, int mode);
// The refusal of a number another type already has, in the window's words.
QString DuplicateRefusal(TTypeKind kind, const QString &number);

// One row of the type window as typed: its number, name and remark, saved as how says
// (TFlatRowSave; how.replaces: the stored number the row showed before the user changed it).
// In one unit of work: an added or changed number that another type already holds is refused
// (DuplicateRefusal), and so is the change of a number the stock lines use (InUseRefusal, mode
// 1); then the type is inserted or its name and remark updated, and the replaced type goes.
// A replaced number that is the same number (other zeros before it) is no change. Refused or
// failed, nothing is changed. saved: 1 inserted, 2 updated. A number that is no whole number
// is refused.
TServiceResult Save(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number, const QString &name,
                    const QString &remark, const TFlatRowSave &how = {});
// Deletes the type, refused with InUseRefusal(…, 0) while the stock lines use it.
TServiceResult Delete(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number);

} // namespace TypeArchiveService
