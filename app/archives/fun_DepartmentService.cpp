/*
 * Fits the department archive onto the shared routines for hierarchically coded records. Saving
 * and deleting each fill a fresh TDepartment for the period and hand it over with the code, the
 * archive's texts and a callback for what only departments know: where the level goes, or which
 * bills name the code. The import specification stands apart: it only describes the sheet and
 * checks its cells, without a connection.
 */
#include "fun_DepartmentService.h"

#include "cls_DepartmentArchives.h"
#include "fun_ArchivesShareFunction.h"

#include <memory>

namespace DepartmentService {

namespace {

// The texts go by position: unfit code, missing parent code, failed save, departments below,
// failed delete. Swapping two would still compile and tell the user the wrong thing.
const TCodedArchiveTexts kTexts = {
    QStringLiteral("输入的部门编码不符合编码级别定义！"), QStringLiteral("输入部门编码的上级编码不存在！\r\n无法保存！"),
    QStringLiteral("保存部门信息的过程中，出现异常错误。"), QStringLiteral("此部门存在分类部门！\r\n此部门无法删除！"),
    QStringLiteral("删除部门信息时，出现异常错误。")};

std::unique_ptr<TDepartment> record(mv::Connection &conn, const QString &period)
{
    return MakeRecord<TDepartment>(conn, period);
}

} // namespace

QString Table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_bmda"));
}

TServiceResult Save(mv::Connection &conn, const QString &period, const TDepartmentEntry &entry)
{
    auto dept = record(conn, period);
    dept->f_bmbm = entry.code;
    dept->f_bmmc = entry.name;
    dept->f_fzr = entry.person;
    // The level is not worked out here; it arrives through the callback, which puts it into the
    // record as text.
    return SaveCodedRecord(
        conn, *dept, entry.code, [&](int level) { dept->f_jb = QString::number(level); }, kTexts);
}

QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code)
{
    return CodedDeleteRefusal(conn, *record(conn, period), code, kTexts);
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    auto dept = record(conn, period);
    dept->f_bmbm = code;
    return DeleteCodedRecord(conn, *dept, code, kTexts, [&]() -> QString {
        // The in-store table is asked first and a hit ends the search. The column is given without
        // its "f_", and an empty result means that neither table names the code.
        for (const char *suffix : {"_clrk", "_clck"})
            if (ArchiveCodeExists(conn, mv::periodTable(period, QString::fromLatin1(suffix)), QStringLiteral("bmbm"), code))
                return CodeInUseMessage(QStringLiteral("部门编码："), code, 0);
        return QString();
    });
}

TArchiveImportSpec ImportSpec(const QString &period, const QList<int> &levelLengths)
{
    TArchiveImportSpec spec;
    spec.titles = {QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("负责人"), QStringLiteral("级别"),
                   QStringLiteral("末级否")};
    spec.table = Table(period);
    // The numbers after the column names follow the titles counted from 1, while the cells in the
    // check count from 0: the department name is 2 here and cells[1] there.
    spec.columns = {{QStringLiteral("f_bmbm"), 1, TArchiveImportColumn::Text, 12, {}},
                    {QStringLiteral("f_bmmc"), 2, TArchiveImportColumn::Text, 20, {}},
                    {QStringLiteral("f_fzr"), 3, TArchiveImportColumn::Text, 12, {}},
                    {QStringLiteral("f_jb"), 4, TArchiveImportColumn::Whole, 0, QStringLiteral("1")},
                    {QStringLiteral("f_mj"), 5, TArchiveImportColumn::Whole, 0, QStringLiteral("1")}};
    spec.keyColumns = {0};
    spec.problemHeading = QStringLiteral("编码级别定义有问题或Excel表格中以下数据有问题请检查数据： ");
    // The lengths are captured by value because the check outlives this call. With lengths 3, 6, 9
    // a code of four characters has level 0 and is reported. The empty code is tested first, as it
    // would also give level 0 and get the wrong message. A row can yield two lines, one for its
    // code and one for its name.
    spec.check = [levelLengths](int row, const QStringList &cells) {
        QStringList lines;
        if (cells[0].isEmpty())
            lines << QStringLiteral("第%1行部门编码不能为空").arg(row);
        else if (CodeLevelOf(cells[0], levelLengths) == 0)
            lines << QStringLiteral("第%1行部门编码:%2不符合编码级别定义").arg(row).arg(cells[0]);
        if (cells[1].isEmpty())
            lines << QStringLiteral("第%1行部门编码:%2的部门名称不能为空").arg(row).arg(cells[0]);
        return lines;
    };
    return spec;
}

bool RebuildLevels(mv::Connection &conn, const QString &period)
{
    return RebuildCodedLevels(conn, *record(conn, period));
}

} // namespace DepartmentService
