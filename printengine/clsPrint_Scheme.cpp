// Loading a stored print scheme into the engine, or putting the caller's own settings back.
#include "clsPrintCore.h"

#include "Database.h"
#include "mdlMain.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace lantra {

namespace {

// Conversions of stored values: a null where the column must hold a value, or a number
// outside the member's range, is an error of the load.
QVariant required(const QVariant &v)
{
    if (v.isNull())
        throw EngineError(94, QStringLiteral("无效使用 Null"));
    return v;
}

// Any non-zero number is true, so -1 and 1 load alike. Text that is not a number raises a type
// mismatch instead of reading as false.
bool toTruth(const QVariant &v)
{
    bool ok = false;
    const double d = required(v).toDouble(&ok);
    if (!ok)
        raiseTypeMismatch();
    return d != 0;
}

double toDouble(const QVariant &v, bool nullIsZero = false)
{
    if (v.isNull() && nullIsZero)
        return 0;
    bool ok = false;
    const double d = required(v).toDouble(&ok);
    if (!ok)
        raiseTypeMismatch();
    return d;
}

qint64 toWhole(const QVariant &v, qint64 lo, qint64 hi, bool nullIsZero = false)
{
    if (v.isNull() && nullIsZero)
        return 0;
    const double d = toDouble(v);
    // Rounding comes before the range test, and in the default mode halves go to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. For a 16-bit member 32767.4 is stored as 32767,
    // while 32767.5 becomes 32768 and overflows.
    const double r = std::nearbyint(d);
    if (r < double(lo) || r > double(hi))
        raiseOverflow();
    return qint64(r);
}

qint16 to16(const QVariant &v)
{
    return qint16(toWhole(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

qint32 to32(const QVariant &v, bool nullIsZero = false)
{
    return qint32(toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), nullIsZero));
}

QString toText(const QVariant &v, bool nullIsEmpty = false)
{
    if (v.isNull() && nullIsEmpty)
        return QString(QLatin1String(""));
    return required(v).toString();
}

// LoadScheme reads these columns by position, F_PageFoot as 0 up to F_PrjID as 27, so a column
// added or moved here needs its q.value() index changed too.
const QString kPrjColumns = QStringLiteral("F_PageFoot,F_PageHead,F_Pkg,F_PreNext,F_SpRow,F_Thousand,F_Zero,"
                                           "F_FixHeight,F_FormBottom,F_FormDist,F_FormLeft,F_FormRight,F_FormTop,"
                                           "F_FixCols,F_Forms,F_PreNextCol,F_Rows,F_ColHeadFont,F_DataFont,F_DefPrj,"
                                           "F_SalaryHeight,F_dPara1,F_dPara2,F_iPara3,F_iPara4,F_sPara5,F_sPara6,F_PrjID");

} // namespace

// An iPrjID of -2 restores the backup, -1 loads the report's default scheme, and other values name
// a stored scheme. False does not mean that nothing was loaded: a differing column count also
// gives false after a full load. databaseError tells an exception apart from that.
bool clsPrintCore::LoadScheme(const qint16 &iPrjID, bool *databaseError)
{
    if (databaseError)
        *databaseError = false;
    // This branch returns before a connection is requested, so the restore works without the
    // database.
    if (iPrjID == -2) {
        // The caller's own settings, as the start sequence backed them up.
        m_heads.clear();
        // The backup is only read and each line is copied into a new object, so the same settings
        // can be restored again later.
        for (const clsHeadFoot &h : m_backupHeads) {
            clsHeadFoot line;
            CopyHeadFoot(line, h);
            m_heads.append(line);
        }
        m_foots.clear();
        for (const clsHeadFoot &f : m_backupFoots) {
            clsHeadFoot line;
            CopyHeadFoot(line, f);
            m_foots.append(line);
        }
        m_colAttrs.clear();
        for (const clsColAttr &a : m_backupColAttrs) {
            clsColAttr c;
            CopyColAttr(c, a);
            m_colAttrs.append(c);
        }
        // Without a backed-up m_prj the current one stays, although the three lists have already
        // been refilled.
        if (m_backupPrj)
            CopyPrj(m_prj, *m_backupPrj);
        return true;
    }

    bool result = true;
    int number = iPrjID;
    try {
        mv::Connection &conn = SchemeConnection();
        const LibraryState &lib = Library();
        // Table names cannot be bound as parameters, so they are joined into the SQL text and pass
        // through checkedTableName first; the report and scheme numbers are bound.
        const QString prjTable = checkedTableName(lib.prjTable);
        const QString headTable = checkedTableName(lib.headTable);
        const QString footTable = checkedTableName(lib.footTable);
        const QString colTable = checkedTableName(lib.colTable);
        const int report = m_formID;

        if (iPrjID == -1) {
            // With several default schemes the lowest F_PrjID wins. The main query below repeats
            // this filter and order, so both settle on the same row.
            const QVariant id = conn.scalar(QStringLiteral("Select F_PrjID from ") + prjTable
                                                + QStringLiteral(" where F_FormID=? and F_DefPrj=1 order by F_PrjID"),
                                            {report});
            if (id.isValid())
                number = to32(id);
            else
                result = false;
        }

        const QVariant count = conn.scalar(QStringLiteral("select count(*)  as ColCount from ") + colTable
                                               + QStringLiteral(" where F_FormID=? and F_PrjID=?"),
                                           {report, number});
        // A difference only turns the result false and loading goes on. With 5 columns set by the
        // caller and 7 stored, the method returns false, yet m_colAttrs ends up with the 7 stored
        // ones.
        if (count.isValid() && count.toLongLong() != m_colAttrs.size())
            result = false;

        QSqlQuery q = iPrjID == -1 ? conn.query(QStringLiteral("Select ") + kPrjColumns + QStringLiteral(" from ") + prjTable
                                                    + QStringLiteral(" where F_FormID=? and F_DefPrj=1 order by F_PrjID"),
                                                {report})
                                   : conn.query(QStringLiteral("Select ") + kPrjColumns + QStringLiteral(" from ") + prjTable
                                                    + QStringLiteral(" where F_FormID=? and F_PrjID=?"),
                                                {report, int(iPrjID)});
        // With no scheme row, m_prj, the lines and the columns keep their present values.
        if (!q.next())
            return result;

        // Stored one by one: an error keeps what was stored before it.
        m_prj.bPageFoot = toTruth(q.value(0));
        m_prj.bPageHead = toTruth(q.value(1));
        m_prj.bPkg = toTruth(q.value(2));
        m_prj.bPreNext = toTruth(q.value(3));
        m_prj.bSpRow = toTruth(q.value(4));
        m_prj.bThousand = toTruth(q.value(5));
        m_prj.bZero = toTruth(q.value(6));
        m_prj.dFixHeight = toDouble(q.value(7));
        m_prj.dFormBottom = toDouble(q.value(8));
        m_prj.dFormDist = toDouble(q.value(9));
        m_prj.dFormLeft = toDouble(q.value(10));
        m_prj.dFormRight = toDouble(q.value(11));
        m_prj.dFormTop = toDouble(q.value(12));
        m_prj.iFixCols = to16(q.value(13));
        m_prj.iForms = to16(q.value(14));
        m_prj.iPreNextCol = to16(q.value(15));
        m_prj.iRows = to16(q.value(16));
        m_prj.sColHeadFont = toText(q.value(17));
        m_prj.sDataFont = toText(q.value(18));
        m_prj.bDefPrj = toTruth(q.value(19));
        // From here to sPara6 a null is accepted and read as 0 or empty text; a null in one of the
        // columns before fails the load.
        m_prj.dSalaryHeight = toDouble(q.value(20), true);
        m_prj.dPara1 = toDouble(q.value(21), true);
        m_prj.dPara2 = toDouble(q.value(22), true);
        m_prj.iPara3 = to32(q.value(23), true);
        m_prj.iPara4 = to32(q.value(24), true);
        m_prj.sPara5 = toText(q.value(25), true);
        m_prj.sPara6 = toText(q.value(26), true);
        // The row's own number replaces -1 after a default load, so the line and column queries
        // below follow the scheme actually read.
        number = to32(q.value(27));
        q.finish();

        // A tolerance is used because the value is a floating-point number. A null F_dPara1 was
        // read as 0 above and so takes this path too.
        if (std::fabs(m_prj.dPara1) < 5e-7) {
            // No stored paper: the current printer's, in portrait sense.
            TakePrinterPaper();
        }

        // Head and foot lines are matched by position: the k-th stored row formats the
        // k-th line the caller added; the text is taken only where the line allows it.
        auto loadLines = [&](const QString &table, const QString &distColumn, HeadFootList &lines) {
            QSqlQuery rows = conn.query(QStringLiteral("Select F_Pkg,F_Visible,") + distColumn
                                            + QStringLiteral(",F_LRDist,F_Align,F_Font,F_Content from ") + table
                                            + QStringLiteral(" where F_FormID=? and F_PrjID=? order by F_Index"),
                                        {report, number});
            int k = 0;
            while (rows.next()) {
                // Surplus stored rows are ignored: with 3 rows and 2 lines the third is dropped.
                // With fewer rows than lines, the remaining lines keep their settings.
                if (k >= lines.size())
                    break;
                clsHeadFoot &line = lines[k++];
                line.bPkg = toTruth(rows.value(0));
                line.bVisible = toTruth(rows.value(1));
                // Both kinds of line share this member: for a head line it holds F_TopDist, for a
                // foot line F_BottomDist.
                line.dBottomDist = toDouble(rows.value(2));
                line.dLRDist = toDouble(rows.value(3));
                line.iAlign = to16(rows.value(4));
                line.sFont = toText(rows.value(5));
                // F_Content is converted only under this condition, so a null there does not fail
                // the load for a line that keeps its own text.
                if (line.bReplaceContent)
                    line.sContent = toText(rows.value(6));
            }
        };
        loadLines(headTable, QStringLiteral("F_TopDist"), m_heads);
        loadLines(footTable, QStringLiteral("F_BottomDist"), m_foots);

        // Unlike the lines, columns are not matched to existing entries: the list is emptied and
        // rebuilt in F_Col order, so its size becomes the number of stored rows.
        m_colAttrs.clear();
        QSqlQuery cols = conn.query(QStringLiteral("Select F_ColWidth,F_ColAlign,F_HeadColAlign,F_InPage from ") + colTable
                                        + QStringLiteral(" where F_FormID=? and F_PrjID=? order by F_Col"),
                                    {report, number});
        while (cols.next()) {
            clsColAttr a;
            a.dColWidth = toDouble(cols.value(0));
            a.iColAlign = to16(cols.value(1));
            a.iHeadColAlign = to16(cols.value(2));
            a.iInPage = to16(cols.value(3));
            m_colAttrs.append(a);
        }
        return result;
    } catch (const std::exception &) {
        // The windows say "数据库错误！"; the core only reports it.
        if (databaseError)
            *databaseError = true;
        // Nulls, wrong types and overflows found by the conversions end here as well as failed
        // queries, and values already assigned are not rolled back.
        return false;
    }
}

} // namespace lantra
