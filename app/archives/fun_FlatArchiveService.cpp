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
#include <utility>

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

// What a row's save asks of its archive beyond the record: the label of its messages, whether
// a code is stored, the refusal of changing the old code (its business, asked inside the unit)
// and the delete of the old row (throwing what stopped it).
struct TCodeRules {
    QString label;
    std::function<bool(const QString &code)> stored;
    std::function<QString(const QString &code)> duplicate;
    std::function<QString(const QString &oldCode)> changeRefusal;
    std::function<void(const QString &oldCode)> deleteOld;
    // A code as the messages name it; as it stands when not given.
    std::function<QString(const QString &code)> shown;
    // Why the row cannot be stored whatever its code (what it belongs to is gone), asked first
    // inside the unit; empty when it can. None when not given.
    std::function<QString()> refusal;
};

} // namespace

QString StaleRowRefusal(const QString &label, const QString &code)
{
    return label + code + QStringLiteral("已被其他用户删除或修改，请刷新后重新输入！");
}

namespace {

// The record's save (insert or update) under code in a unit of work of its own, as how says
// (TFlatRowSave): a code the row claims that is stored already is refused, so is a change the
// rules refuse; the old row of a changed code goes in the same unit. before, when given, runs
// first inside the unit (a look-up the record needs). A failure is told in the words of its
// kind, a changed code's after ChangeFailedPrefix, and nothing is kept.
TServiceResult saveRow(mv::Connection &conn, TDocuments &record, const QString &code, const TFlatRowSave &how, const TCodeRules &rules,
                       const std::function<void()> &before = nullptr)
{
    const bool changing = !how.replaces.isEmpty();
    const bool claims = how.adding || changing;
    const auto named = [&](const QString &c) { return rules.shown ? rules.shown(c) : c; };
    const auto reason = changing ? PrefixedFailure(ChangeFailedPrefix(rules.label, named(how.replaces), named(code)))
                                 : std::function<QString(const mv::DbError &)>(DatabaseFailureReason);
    bool keyRefused = false;
    const TServiceResult result = RunUnitOfWork(
        conn,
        [&](mv::Connection &) {
            if (before)
                before();
            if (const QString why = rules.refusal ? rules.refusal() : QString(); !why.isEmpty())
                return TServiceResult::refused(why);
            // The row the window loaded (or the one whose code it changes) must still be
            // stored: another desktop may have changed its code or deleted it meanwhile, and
            // writing it again would bring back what that desktop did away with.
            const QString &loaded = changing ? how.replaces : code;
            if (!how.adding || changing)
                if (!rules.stored(loaded))
                    return TServiceResult::refused(StaleRowRefusal(rules.label, named(loaded)));
            if (claims && rules.stored(code))
                return TServiceResult::refused(rules.duplicate(code));
            const QString why = changing && rules.changeRefusal ? rules.changeRefusal(how.replaces) : QString();
            if (!why.isEmpty())
                return TServiceResult::refused(why);
            const int saved = record.SaveRecord();
            if (saved == 0) {
                record.ThrowFailure();
                return TServiceResult::failed(QString());
            }
            if (changing)
                rules.deleteOld(how.replaces);
            return TServiceResult::done(saved);
        },
        [&](const mv::DbError &e) {
            keyRefused = e.failure() == mv::DbFailure::Constraint;
            return reason(e);
        });
    // Two desktops claiming one code at the same moment: the key refuses the later insert once
    // the first is committed, and the later one hears what it would have heard a moment after.
    if (keyRefused && claims) {
        try {
            if (rules.stored(code))
                return TServiceResult::refused(rules.duplicate(code));
        } catch (const std::exception &) {
            // The reason already told stands.
        }
    }
    return result;
}

// The record of the old code deleted; what stopped it is thrown.
template <class Record>
void deleteOrThrow(Record &record)
{
    if (!record.DeleteRecord())
        record.ThrowFailure();
}

// The rules of an archive whose code is one column of one period table (the column without
// its "f_", the record's field code): the words and the business rule of the archive's service.
template <class Record, class CodeField>
TCodeRules singleCodeRules(mv::Connection &conn, const QString &period, const QString &suffix, const QString &column, CodeField code,
                           const QString &label, QString (*duplicate)(const QString &),
                           QString (*inUse)(mv::Connection &, const QString &, const QString &, int))
{
    TCodeRules rules;
    rules.label = label;
    const QString table = mv::periodTable(period, suffix);
    rules.stored = [&conn, table, column](const QString &c) { return ArchiveCodeExists(conn, table, column, c); };
    rules.duplicate = duplicate;
    rules.changeRefusal = [&conn, period, inUse](const QString &old) { return inUse(conn, period, old, 1); };
    rules.deleteOld = [&conn, period, code](const QString &old) {
        Record gone(nullptr, period);
        gone.UseConnection(conn);
        gone.*code = old;
        deleteOrThrow(gone);
    };
    return rules;
}

} // namespace

QString ChangeFailedPrefix(const QString &label, const QString &oldCode, const QString &newCode)
{
    return label + oldCode + QStringLiteral("未能改为") + newCode + QStringLiteral("，原记录保留。");
}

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

QString DuplicateRefusal(const QString &code)
{
    return CodeLabel() + code + QStringLiteral("已经存在，请检查！");
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &head,
                    const QString &phone, const QString &address, const TFlatRowSave &how)
{
    TStoreRoom record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = code;
    record.f_ckmc = name;
    record.f_fzr = head;
    record.f_dh = phone;
    record.f_ip = address;
    return saveRow(conn, record, code, how,
                   singleCodeRules<TStoreRoom>(conn, period, QStringLiteral("_ckda"), QStringLiteral("ckbm"), &TStoreRoom::f_ckbm,
                                               CodeLabel(), DuplicateRefusal, InUseRefusal));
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

QString DuplicateRefusal(const QString &code)
{
    return QStringLiteral("货物编码：") + code + QStringLiteral("已经存在，请检查");
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &code, const QString &name, const QString &departmentName,
                    const TFlatRowSave &how)
{
    TMaterialMan record(nullptr, period);
    record.UseConnection(conn);
    record.f_clybm = code;
    record.f_clymc = name;
    const TCodeRules rules = singleCodeRules<TMaterialMan>(conn, period, QStringLiteral("_clyda"), QStringLiteral("clybm"),
                                                           &TMaterialMan::f_clybm, CodeLabel(), DuplicateRefusal, InUseRefusal);
    // The department's code is looked up inside the unit, so the row names a department
    // that stood when it was written.
    return saveRow(conn, record, code, how, rules, [&] {
        record.f_bmbm = CodeByName(conn, mv::periodTable(period, QStringLiteral("_bmda")), QStringLiteral("f_bmbm"),
                                   QStringLiteral("f_bmmc"), departmentName);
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

QString DuplicateRefusal(const QString &position)
{
    return CodeLabel() + position + QStringLiteral("已经存在，请检查！");
}

QString StoreRoomGoneRefusal(const QString &storeCode)
{
    return StoreRoomService::CodeLabel() + storeCode + QStringLiteral("已被其他用户删除或修改，仓位没有保存！请重新打开仓位档案选择仓库。");
}

TServiceResult Save(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position, const QString &remark,
                    const TFlatRowSave &how)
{
    TStoreRoomPosition record(nullptr, period);
    record.UseConnection(conn);
    record.f_ckbm = storeCode;
    record.f_cwbm = position;
    record.f_bz = remark;
    TCodeRules rules;
    rules.label = CodeLabel();
    rules.stored = [&](const QString &name) { return PositionStored(conn, period, storeCode, name); };
    rules.duplicate = DuplicateRefusal;
    // The position is written under the store room the window chose; one another desktop
    // deleted (or gave another code) meanwhile would leave it under no store room.
    rules.refusal = [&] {
        return ArchiveCodeExists(conn, mv::periodTable(period, QStringLiteral("_ckda")), QStringLiteral("ckbm"), storeCode)
                   ? QString()
                   : StoreRoomGoneRefusal(storeCode);
    };
    // The movements of the new name would come under the renamed position, those of the old
    // one lose theirs: either refuses, the new name first as the window asks.
    rules.changeRefusal = [&](const QString &old) {
        for (const QString &name : {position, old}) {
            const QString why = InUseRefusal(conn, period, storeCode, name, 1);
            if (!why.isEmpty())
                return why;
        }
        return QString();
    };
    rules.deleteOld = [&](const QString &old) {
        TStoreRoomPosition gone(nullptr, period);
        gone.UseConnection(conn);
        gone.f_ckbm = storeCode;
        gone.f_cwbm = old;
        deleteOrThrow(gone);
    };
    return saveRow(conn, record, position, how, rules);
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
                    const QString &remark, const TFlatRowSave &how)
{
    const std::optional<int> value = wholeNumber(number);
    if (!value)
        return TServiceResult::refused(CodeLabel(kind) + QStringLiteral("“%1”不是有效的整数").arg(number.trimmed()));
    const QString shown = QString::number(*value);
    // A replaced number that is the same number (typed with other zeros before it) is no
    // change of number.
    const std::optional<int> old = wholeNumber(how.replaces);
    const TFlatRowSave as{how.adding, old && *old != *value ? QString::number(*old) : QString()};
    const std::unique_ptr<TTypeDocuments> record = typeRecord(conn, period, kind, shown, name, remark);
    const TTypeTable table = typeTable(kind);
    TCodeRules rules;
    rules.label = CodeLabel(kind);
    rules.stored = [&](const QString &n) { return TypeNumberStored(conn, mv::periodTable(period, table.archive), table.number, n); };
    rules.duplicate = [&](const QString &n) { return DuplicateRefusal(kind, n); };
    rules.changeRefusal = [&](const QString &n) { return InUseRefusal(conn, period, kind, n, 1); };
    rules.deleteOld = [&](const QString &n) { deleteOrThrow(*typeRecord(conn, period, kind, n)); };
    rules.shown = TTypeDocuments::FormatTypeNumber;
    return saveRow(conn, *record, shown, as, rules);
}

TServiceResult Delete(mv::Connection &conn, const QString &period, TTypeKind kind, const QString &number)
{
    const std::unique_ptr<TTypeDocuments> record = typeRecord(conn, period, kind, number);
    return deleteUnlessRefused(conn, *record, [&] { return InUseRefusal(conn, period, kind, number, 0); });
}

} // namespace TypeArchiveService
