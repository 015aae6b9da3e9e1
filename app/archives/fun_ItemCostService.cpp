/*
 * Binds the item-cost table and its message texts to the shared coded-archive routines, which do
 * the checking and writing. Saving, deleting, the refusal and the rebuild build a fresh record for
 * their period and hand it over, so nothing is kept between calls.
 */
#include "fun_ItemCostService.h"

#include "Cls_ItemCostArchives.h"
#include "fun_ArchivesShareFunction.h"

#include <memory>

namespace ItemCostService {

namespace {

// The second line of the refusal names a department, as the archive always has.
const TCodedArchiveTexts kTexts = {
    QStringLiteral("输入的项目成本编码不符合编码级别定义！"), QStringLiteral("输入项目成本编码的上级编码不存在！\r\n无法保存！"),
    QStringLiteral("保存项目成本信息的过程中，出现异常错误。"), QStringLiteral("此项目成本存在分类项目成本！\r\n此部门无法删除！"),
    QStringLiteral("删除项目成本信息时，出现异常错误。")};

std::unique_ptr<TItemCost> record(mv::Connection &conn, const QString &period)
{
    return MakeRecord<TItemCost>(conn, period);
}

} // namespace

QString Table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_xmcbda"));
}

TServiceResult Save(mv::Connection &conn, const QString &period, const TItemCostInfo &info)
{
    auto item = record(conn, period);
    item->f_xmbm = info.f_xmbm;
    item->f_xmmc = info.f_xmmc;
    item->f_bz = info.f_bz;
    // The level is not taken from info: the callback puts the level SaveCodedRecord hands it into
    // f_jb, as text.
    return SaveCodedRecord(
        conn, *item, info.f_xmbm, [&](int level) { item->f_jb = QString::number(level); }, kTexts);
}

QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code)
{
    return CodedDeleteRefusal(conn, *record(conn, period), code, kTexts);
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    auto item = record(conn, period);
    item->f_xmbm = code;
    // DeleteCodedRecord gets the archive's own reason to keep a code as a callback. It returns the
    // in-use message when a _clck line has the code in xmbm, and an empty string when none does.
    return DeleteCodedRecord(conn, *item, code, kTexts, [&]() -> QString {
        // Every line counts, those of deleted bills too: their postings may be restored.
        if (ArchiveCodeExists(conn, mv::periodTable(period, QStringLiteral("_clck")), QStringLiteral("xmbm"), code))
            return CodeInUseMessage(QStringLiteral("项目成本编码："), code, 0);
        return QString();
    });
}

bool RebuildLevels(mv::Connection &conn, const QString &period)
{
    return RebuildCodedLevels(conn, *record(conn, period));
}

} // namespace ItemCostService
