/*
 * Saves and deletes print schemes as rows in four tables, joined by report number (F_FormID) and
 * scheme number (F_PrjID). Both operations first turn the name into a number through
 * SchemeIdByName, then change the tables inside one transaction that takes effect at commit.
 * Saving replaces rows by deleting and inserting them again, so surplus lines or columns of an
 * earlier save do not survive. Failures inside the two operations are caught and come back in
 * SchemeOutcome, while SchemeIdByName itself lets them through.
 */
#include "mdlScheme.h"

#include "Database.h"
#include "clsPrintCore.h"
#include "mdlMain.h"
#include "mdlPrint.h"

#include <QStringList>

namespace lantra {

namespace {

struct SchemeTables {
    QString prj, head, foot, col;
};

SchemeTables schemeTables()
{
    // Table names cannot be bound as SQL parameters, so they pass checkedTableName before being
    // joined into statements. The order must match the fields of SchemeTables.
    const LibraryState &lib = Library();
    return {checkedTableName(lib.prjTable), checkedTableName(lib.headTable), checkedTableName(lib.footTable),
            checkedTableName(lib.colTable)};
}

QString insertInto(const QString &table, const QString &columns)
{
    // One mark per column: the seven names of kColColumns hold six commas and give seven marks.
    // The column text must therefore contain no other commas, and callers must bind values in the
    // order of the names.
    const int n = int(columns.count(',')) + 1;
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Insert into ") + table + QStringLiteral(" (") + columns + QStringLiteral(") values (") + marks.join(',') + ')';
}

const QString kPrjColumns = QStringLiteral(
    "F_FormID,F_PrjID,F_PrjName,F_DefPrj,F_Rows,F_SpRow,F_FixHeight,F_Forms,F_FormDist,F_FixCols,"
    "F_PageHead,F_PageFoot,F_PreNext,F_PreNextCol,F_Zero,F_Thousand,F_FormTop,F_FormBottom,F_FormLeft,"
    "F_FormRight,F_ColHeadFont,F_DataFont,F_Pkg,F_SalaryHeight,F_dPara1,F_dPara2,F_iPara3,F_iPara4,"
    "F_sPara5,F_sPara6");

QString lineColumns(bool head)
{
    // The two line tables differ only in the name of the distance column; writeLines fills either
    // one from dBottomDist.
    return QStringLiteral("F_FormID,F_PrjID,F_Index,F_Visible,F_Pkg,F_Font,F_Align,F_LRDist,")
           + (head ? QStringLiteral("F_TopDist") : QStringLiteral("F_BottomDist")) + QStringLiteral(",F_Content");
}

const QString kColColumns = QStringLiteral("F_FormID,F_PrjID,F_Col,F_ColWidth,F_ColAlign,F_HeadColAlign,F_InPage");

void writeLines(mv::Connection &conn, const QString &table, bool head, int report, int id, const HeadFootList &lines)
{
    // Runs within the caller's transaction. Lines are numbered from 1 in list order, and an empty
    // list just clears the old rows.
    conn.run(QStringLiteral("Delete from ") + table + QStringLiteral(" where F_FormID=? and F_PrjID=?"), {report, id});
    const QString sql = insertInto(table, lineColumns(head));
    int n = 0;
    for (const clsHeadFoot &l : lines)
        conn.run(sql, {report, id, ++n, BoolToInt(l.bVisible), BoolToInt(l.bPkg), l.sFont, l.iAlign, l.dLRDist, l.dBottomDist, l.sContent});
}

QString errorText(const std::exception &e)
{
    if (auto *engine = dynamic_cast<const EngineError *>(&e))
        return engine->description();
    return mv::plainFailureText(e);
}

} // namespace

qint16 SchemeIdByName(const clsPrintCore &engine, const QString &name)
{
    // The reserved name is answered without touching the database, so -2 comes back even when
    // there is no connection.
    if (name == kOwnSettingsName)
        return -2;
    mv::Connection &conn = SchemeConnection();
    const QVariant id = conn.scalar(QStringLiteral("Select F_PrjID from ") + checkedTableName(Library().prjTable)
                                        + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("F_PrjName"))
                                        + QStringLiteral(" and F_FormID=?"),
                                    {name, int(engine.FormID())});
    return id.isValid() ? qint16(id.toInt()) : qint16(-1);
}

SchemeOutcome StoreScheme(clsPrintCore &engine, const ColAttrList &columns, const QString &name)
{
    SchemeOutcome out;
    try {
        mv::Connection &conn = SchemeConnection();
        const SchemeTables t = schemeTables();
        const int report = engine.FormID();
        // Opened before the lookup, so that finding the number and writing under it belong to the
        // same transaction.
        mv::Transaction tx(conn);

        qint16 id = 0;
        try {
            id = SchemeIdByName(engine, name);
        } catch (const std::exception &) {
            // Marks the failure as one of the lookup, then passes it on to the outer handler,
            // which fills in the detail.
            out.lookupFailed = true;
            throw;
        }
        if (id == -2) {
            // "默认值" stands for the caller's settings and is never stored.
            throw EngineError(errDatabase, QStringLiteral("方案名称不能叫'默认值'"));
        }
        if (id == -1) {
            // max() over no rows yields null, so a report's first scheme gets 1; with 7 as the
            // highest number the next is 8. Numbers must fit 16 bits, so after 32767 the save
            // fails with the overflow error.
            const QVariant top = conn.scalar(
                QStringLiteral("Select max(F_PrjID) as MaxID from ") + t.prj + QStringLiteral(" where F_FormID=?"), {report});
            const int next = top.isValid() && !top.isNull() ? top.toInt() + 1 : 1;
            if (next > 32767)
                raiseOverflow();
            id = qint16(next);
            out.isNew = true;
        }
        // The table holds 100 characters; the file database would store more, so both kinds
        // refuse alike.
        if (name.size() > kMaxSchemeNameLength)
            throw EngineError(errDatabase, QStringLiteral("方案名称超过 %1 个字符").arg(kMaxSchemeNameLength));

        // The values are bound as scheme, then report, the reverse of the other deletes here. For
        // a new number this matches nothing.
        conn.run(QStringLiteral(" Delete from ") + t.prj + QStringLiteral(" where F_PrjID=? and F_FormID=?"), {int(id), report});
        const bool isDefault = engine.GetDefPrj();
        // Must come before the insert below, or it would clear the flag of the scheme being saved
        // as well.
        if (isDefault)
            conn.run(QStringLiteral("Update ") + t.prj + QStringLiteral(" Set F_DefPrj=0 where F_FormID=?"), {report});
        const clsPrj &p = engine.CurrentSettings();
        // These 30 values follow kPrjColumns one for one, so a change to either needs the same
        // change in the other. Paper width and height go into F_dPara1 and F_dPara2.
        conn.run(insertInto(t.prj, kPrjColumns), {report,
                                                  int(id),
                                                  name,
                                                  BoolToInt(isDefault),
                                                  engine.Rows(),
                                                  BoolToInt(engine.SpRow()),
                                                  engine.FixHeight(),
                                                  engine.Forms(),
                                                  engine.FormDist(),
                                                  engine.FixCols(),
                                                  BoolToInt(engine.PageHead()),
                                                  BoolToInt(engine.PageFoot()),
                                                  BoolToInt(engine.PreNext()),
                                                  engine.PreNextCol(),
                                                  BoolToInt(engine.Zero()),
                                                  BoolToInt(engine.Thousand()),
                                                  engine.FormTop(),
                                                  engine.FormBottom(),
                                                  engine.FormLeft(),
                                                  engine.FormRight(),
                                                  engine.ColHeadFont(),
                                                  engine.DataFont(),
                                                  BoolToInt(engine.Pkg()),
                                                  engine.SalaryHeight(),
                                                  engine.PaperWidth(),
                                                  engine.PaperHeight(),
                                                  int(p.iPara3),
                                                  int(p.iPara4),
                                                  QStringLiteral(" "),
                                                  QStringLiteral(" ")});
        writeLines(conn, t.head, true, report, id, engine.GetHeads());
        writeLines(conn, t.foot, false, report, id, engine.GetFoots());

        // Columns come from the caller's list, not from the engine, and are numbered from 1 in its
        // order.
        conn.run(QStringLiteral("Delete from ") + t.col + QStringLiteral(" where F_FormID=? and F_PrjID=?"), {report, int(id)});
        const QString colSql = insertInto(t.col, kColColumns);
        int n = 0;
        for (const clsColAttr &a : columns)
            conn.run(colSql, {report, int(id), ++n, a.dColWidth, a.iColAlign, a.iHeadColAlign, a.iInPage});
        tx.commit();
        out.ok = true;
        out.id = id;
    } catch (const std::exception &e) {
        // isNew may have been set before a later statement failed, so it is taken back;
        // lookupFailed is kept for the caller.
        out.ok = false;
        out.isNew = false;
        out.detail = errorText(e);
    }
    return out;
}

SchemeOutcome RemoveScheme(const clsPrintCore &engine, const QString &name)
{
    SchemeOutcome out;
    qint16 id = -1;
    try {
        id = SchemeIdByName(engine, name);
    } catch (const std::exception &e) {
        out.lookupFailed = true;
        out.detail = errorText(e);
        return out;
    }
    // Covers both -1 for an unknown name and -2 for the reserved one, so "默认值" is reported as gone
    // and nothing is deleted.
    if (id < 0) {
        out.gone = true;
        return out;
    }
    try {
        mv::Connection &conn = SchemeConnection();
        const SchemeTables t = schemeTables();
        mv::Transaction tx(conn);
        // The same report and scheme numbers select the rows in all four tables; one failing
        // delete skips the commit.
        for (const QString &table : {t.prj, t.head, t.foot, t.col})
            conn.run(QStringLiteral("Delete from ") + table + QStringLiteral(" where F_FormID=? and F_PrjID=?"),
                     {int(engine.FormID()), int(id)});
        tx.commit();
        out.ok = true;
        out.id = id;
    } catch (const std::exception &e) {
        out.detail = errorText(e);
    }
    return out;
}

} // namespace lantra
