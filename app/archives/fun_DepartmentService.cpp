#include "fun_DepartmentService.h"

#include "cls_DepartmentArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareFunction.h"

#include <memory>

namespace DepartmentService {

namespace {

const QString kCode = QStringLiteral("f_bmbm");

std::unique_ptr<TDepartment> record(const QString &period)
{
    return std::make_unique<TDepartment>(&CreatePOSDM()->POSelect, period);
}

} // namespace

QString Table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_bmda"));
}

TServiceResult Save(const QString &period, const TDepartmentEntry &entry)
{
    const QList<int> lengths = CodeLevelLengths(ReadCodeLevelScheme(QStringLiteral("Bmjb")).trimmed());
    const int level = CodeLevelOf(entry.code, lengths);
    if (level == 0)
        return TServiceResult::refused(QStringLiteral("输入的部门编码不符合编码级别定义！"));
    try {
        if (!MissingAncestorCode(Table(period), kCode, entry.code, level, lengths).isEmpty())
            return TServiceResult::refused(QStringLiteral("输入部门编码的上级编码不存在！\r\n无法保存！"));
    } catch (const std::exception &) {
        return TServiceResult::failed(QStringLiteral("保存部门信息的过程中，出现异常错误。"));
    }
    auto dept = record(period);
    dept->f_bmbm = entry.code;
    dept->f_bmmc = entry.name;
    dept->f_fzr = entry.person;
    dept->f_jb = QString::number(level);
    const int saved = SaveTreeRecord(*dept, ParentCodeOf(entry.code, level, lengths));
    return saved == 0 ? TServiceResult::failed(QStringLiteral("保存部门信息的过程中，出现异常错误。")) : TServiceResult::done(saved);
}

QString DeleteRefusal(const QString &period, const QString &code)
{
    if (CodeHasChildRows(Table(period), kCode, code))
        return QStringLiteral("此部门存在分类部门！\r\n此部门无法删除！");
    return QString();
}

TServiceResult Delete(const QString &period, const QString &code)
{
    const QString refusal = DeleteRefusal(period, code);
    if (!refusal.isEmpty())
        return TServiceResult::refused(refusal);
    for (const char *suffix : {"_clrk", "_clck"})
        if (ArchiveCodeExists(mv::periodTable(period, QString::fromLatin1(suffix)), QStringLiteral("bmbm"), code))
            return TServiceResult::refused(CodeInUseMessage(QStringLiteral("部门编码："), code, 0));
    const QList<int> lengths = CodeLevelLengths(ReadCodeLevelScheme(QStringLiteral("Bmjb")).trimmed());
    auto dept = record(period);
    dept->f_bmbm = code;
    if (!DeleteTreeRecord(*dept, Table(period), kCode, ParentCodeOf(code, CodeLevelOf(code, lengths), lengths)))
        return TServiceResult::failed(QStringLiteral("删除部门信息时，出现异常错误。"));
    return {};
}

bool RebuildLevels(const QString &period)
{
    try {
        mv::Transaction tx(MainConnection());
        RebuildCodeLevels(Table(period), QStringLiteral("Bmjb"), QStringLiteral("bmbm"));
        RebuildCodeLevels(Table(period), QStringLiteral("Bmjb"), QStringLiteral("bmbm"));
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace DepartmentService
