#include "fun_FlatArchiveService.h"

#include "Database.h"
#include "cls_MaterialManArchives.h"
#include "cls_StoreRoomPositionArchives.h"
#include "cls_StoreRoomArchives.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_FlatArchiveRoutines.h"
#include "fun_UnitOfWork.h"

#include <functional>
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

} // namespace StoreRoomPositionService
