#include "fun_FlatArchiveService.h"

#include "Database.h"
#include "cls_InStoreRoomStyleArchives.h"
#include "cls_MaterialManArchives.h"
#include "cls_OutStoreRoomStyleArchives.h"
#include "cls_StoreRoomPositionArchives.h"
#include "cls_StoreRoomArchives.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_FlatArchiveRoutines.h"
#include "fun_UnitOfWork.h"

#include <functional>
#include <memory>
#include <optional>
#include <initializer_list>

namespace {

// A period table (by its suffix) and the column, without its "f_", that names the code.
struct TCodeUse {
    const char *suffix;
    const char *column;
};

QString inUseRefusal(mv::Connection &conn, const QString &label, const QString &period, const QString &code, int mode,
                     std::initializer_list<TCodeUse> uses)
{
    for (const TCodeUse &use : uses)
        if (ArchiveCodeExists(conn, mv::periodTable(period, QString::fromLatin1(use.suffix)), QString::fromLatin1(use.column), code))
            return CodeInUseMessage(label, code, mode);
    return QString();
}

// The record's delete in a unit of work of its own, unless refusal (asked inside it) says why
// not. A failure is told in the words of its kind.
TServiceResult deleteUnlessRefused(mv::Connection &conn, TFlatDocuments &record, const std::function<QString()> &refusal)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &) {
            const QString why = refusal();
            if (!why.isEmpty())
                return TServiceResult::refused(why);
            if (!record.DeleteRecord()) {
                record.ThrowFailure();
                return TServiceResult::failed(QString());
            }
            return TServiceResult::done();
        },
        [](const mv::DbError &e) { return DatabaseFailureReason(e); });
}

// The record's save (insert or update) in a unit of work of its own, unless refusal (asked
// inside it, before the write) says why not; then after, asked when the save is done, may add
// to the same unit. A failure is told in the words of its kind, and nothing is kept.
TServiceResult saveUnlessRefused(mv::Connection &conn, TDocuments &record, const std::function<QString()> &refusal = nullptr,
                                 const std::function<void()> &after = nullptr)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &) {
            if (refusal) {
                const QString why = refusal();
                if (!why.isEmpty())
                    return TServiceResult::refused(why);
            }
            const int saved = record.SaveRecord();
            if (saved == 0) {
                record.ThrowFailure();
                return TServiceResult::failed(QString());
            }
            if (after)
                after();
            return TServiceResult::done(saved);
        },
        [](const mv::DbError &e) { return DatabaseFailureReason(e); });
}

} // namespace

namespace StoreRoomService {

QString CodeLabel()
{
    return QStringLiteral("仓库编码：");
}

QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode)
{
    return inUseRefusal(conn, CodeLabel(), period, code, mode, {{"_clyhj", "ckbm"}, {"_clypc", "ckbm"}});
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    TStoreRoom record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = code;
    return deleteUnlessRefused(conn, record, [&] { return InUseRefusal(conn, period, code, 0); });
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &head,
                    const QString &phone, const QString &address)
{
    TStoreRoom record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = code;
    record.f_ckmc = name;
    record.f_fzr = head;
    record.f_dh = phone;
    record.f_ip = address;
    return saveUnlessRefused(conn, record);
}

} // namespace StoreRoomService

namespace MaterialManService {

QString CodeLabel()
{
    return QStringLiteral("货物员编码：");
}

QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &code, int mode)
{
    return inUseRefusal(conn, CodeLabel(), period, code, mode, {{"_clrk", "ywybm"}, {"_clck", "clybm"}});
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    TMaterialMan record(nullptr, period);
    record.UseConnection(conn);
    record.f_clybm = code;
    return deleteUnlessRefused(conn, record, [&] { return InUseRefusal(conn, period, code, 0); });
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &departmentName)
{
    TMaterialMan record(nullptr, period);
    record.UseConnection(conn);
    record.f_clybm = code;
    record.f_clymc = name;
    // The department's code is looked up inside the unit, so the row names a department
    // that stood when it was written.
    return saveUnlessRefused(conn, record, [&] {
        record.f_bmbm = CodeByName(conn, mv::periodTable(period, QStringLiteral("_bmda")), QStringLiteral("f_bmbm"),
                                   QStringLiteral("f_bmmc"), departmentName);
        return QString();
    });
}

} // namespace MaterialManService

namespace StoreRoomPositionService {

QString CodeLabel()
{
    return QStringLiteral("仓位名称：");
}

QString InUseRefusal(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, int mode)
{
    return PositionHasBusiness(conn, period, storeCode, position) ? CodeInUseMessage(CodeLabel(), position, mode) : QString();
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position)
{
    TStoreRoomPosition record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = storeCode;
    record.f_cwbm = position;
    return deleteUnlessRefused(conn, record, [&] { return InUseRefusal(conn, period, storeCode, position, 0); });
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, const QString &remark)
{
    TStoreRoomPosition record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = storeCode;
    record.f_cwbm = position;
    record.f_bz = remark;
    return saveUnlessRefused(conn, record);
}

} // namespace StoreRoomPositionService

namespace TypeArchiveService {

namespace {

// The kind's type table, its number and name columns, and the stock lines that use a type.
struct TTypeTable {
    QString archive;
    QString number;
    QString lines;
    QString word;
};

TTypeTable typeTable(TTypeKind kind)
{
    if (kind == InStoreTypes)
        return {QStringLiteral("_rklxda"), QStringLiteral("f_rklxbm"), QStringLiteral("_clrk"), QStringLiteral("入库")};
    return {QStringLiteral("_cklxda"), QStringLiteral("f_cklxbm"), QStringLiteral("_clck"), QStringLiteral("出库")};
}

// A record of the kind's table on the connection, holding the values.
std::unique_ptr<TTypeDocuments> typeRecord(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number,
                                           const QString &name = QString(), const QString &remark = QString())
{
    if (kind == InStoreTypes) {
        auto record = MakeRecord<TInStoreRoomStyle>(conn, period);
        record->f_rklxbm = number;
        record->f_rklxmc = name;
        record->f_bz = remark;
        return record;
    }
    auto record = MakeRecord<TOutStoreRoomStyle>(conn, period);
    record->f_cklxbm = number;
    record->f_cklxmc = name;
    record->f_bz = remark;
    return record;
}

// The number as a whole number; nullopt for a text that is none.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString CodeLabel(TTypeKind kind)
{
    return typeTable(kind).word + QStringLiteral("类型编码：");
}

QString InUseRefusal(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number, int mode)
{
    const TTypeTable table = typeTable(kind);
    if (!TypeNumberStored(conn, mv::periodTable(period, table.lines), table.number, number))
        return QString();
    return CodeInUseMessage(CodeLabel(kind), TTypeDocuments::FormatTypeNumber(number), mode);
}

QString DuplicateRefusal(TTypeKind kind, const QString &number)
{
    // The two windows have always worded it a little apart.
    return CodeLabel(kind) + TTypeDocuments::FormatTypeNumber(number)
           + (kind == InStoreTypes ? QStringLiteral("已存在，请检查！") : QStringLiteral("已经存在，请检查！"));
}

TServiceResult Save(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number, const QString &name,
                    const QString &remark, const QString &replaces)
{
    const std::optional<int> value = wholeNumber(number);
    if (!value)
        return TServiceResult::refused(CodeLabel(kind) + QStringLiteral("“%1”不是有效的整数").arg(number.trimmed()));
    const QString shown = QString::number(*value);
    // A replaced number that is the same number (typed with other zeros before it) is no
    // change of number.
    const std::optional<int> old = wholeNumber(replaces);
    const bool renumbered = old && *old != *value;
    const std::unique_ptr<TTypeDocuments> record = typeRecord(conn, period, kind, shown, name, remark);
    const TTypeTable table = typeTable(kind);
    return saveUnlessRefused(
        conn, *record,
        [&] {
            if (!renumbered)
                return QString();
            if (TypeNumberStored(conn, mv::periodTable(period, table.archive), table.number, shown))
                return DuplicateRefusal(kind, shown);
            return InUseRefusal(conn, period, kind, QString::number(*old), 1);
        },
        [&] {
            if (!renumbered)
                return;
            const std::unique_ptr<TTypeDocuments> gone = typeRecord(conn, period, kind, QString::number(*old));
            if (!gone->DeleteRecord())
                gone->ThrowFailure();
        });
}

TServiceResult Delete(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number)
{
    const std::unique_ptr<TTypeDocuments> record = typeRecord(conn, period, kind, number);
    return deleteUnlessRefused(conn, *record, [&] { return InUseRefusal(conn, period, kind, number, 0); });
}

} // namespace TypeArchiveService
