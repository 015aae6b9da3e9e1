/*
 * Prepares the database each archive test starts from and builds the spreadsheets that the import
 * tests read. SetUp opens the program database for the period, then loads the parameters and sets
 * the globals the services depend on; TearDown undoes this before handing over to the base class.
 * The add helpers insert rows directly, past the services and their checks. For workbooks,
 * materialCaptions and materialRow supply rows that writeWorkbook puts into a file.
 */
#include "ArchiveServiceSupport.h"

#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MaterialImport.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <xlsxwriter.h>

namespace archivetest {

const QString ArchiveDbTest::kPeriod = QStringLiteral("202301");
const QString ArchiveDbTest::kTable = QStringLiteral("tb202301_clda");

void ArchiveDbTest::BeforeOpen()
{
    m_tmp.emplace(path(QStringLiteral("tmp")));
}

void ArchiveDbTest::SetUp()
{
    SetUpProgramDatabase(kPeriod, QStringLiteral("20230101"));
    // A fatal failure or a skip in a called function returns from that function alone, so it has
    // to be asked for here before the database is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    LoadSysParams(MainConnection());
    g_sCurPeriod = kPeriod;
    logInAdministrator();
    ArchivePeriod = kPeriod;
}

void ArchiveDbTest::TearDown()
{
    FreePOSDM();
    ArchivePeriod.clear();
    CodeOverwriteConfirmed = false;
    m_tmp.reset();
    apptest::ProgramDbTest::TearDown();
}

void ArchiveDbTest::addMaterial(const QString &code, const QString &name, int level, int leaf)
{
    // The table name is joined into the statement because SQL cannot bind an identifier; the
    // values are bound, so quotes in a name do no harm.
    main().run(QStringLiteral("insert into ") + kTable + QStringLiteral(" (f_clbm, f_clmc, f_cltm, f_jb, f_mj) values (?, ?, '', ?, ?)"),
               {code, name, level, leaf});
}

QString ArchiveDbTest::levelAndLeaf(const QString &code)
{
    TDataSet q(&main());
    q.open(QStringLiteral("select f_jb, f_mj from ") + kTable + QStringLiteral(" where f_clbm = ?"), {code});
    if (q.isEmpty())
        return QString();
    return q.text(0) + QLatin1Char('/') + q.text(1);
}

void ArchiveDbTest::addPeriodTotal(const QString &code, const QString &column, double value)
{
    main().run(QStringLiteral("insert into tb202301_clyhj (f_ckbm, f_cwbm, f_clbm, ") + column
                   + QStringLiteral(") values ('01', '', ?, ?)"),
               {code, value});
}

void ArchiveDbTest::setScheme(const QString &scheme)
{
    // The scheme is kept in the parameter table and in a global; both are set so that they agree
    // whichever one is read.
    SetSysParam(QStringLiteral("CLJB"), scheme, main());
    g_sMaterialLevels = scheme;
}

void writeWorkbook(const QString &path, const QList<QVariantList> &rows)
{
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(file.constData());
    // ASSERT leaves this function but not the calling test, which goes on unless it checks for the
    // failure itself.
    ASSERT_NE(book, nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    }
    // libxlsxwriter writes the file and frees the workbook at the close, so there is nothing to
    // read before it.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

QVariantList materialCaptions()
{
    QVariantList row;
    for (const QString &c : g_slMaterialImportCaptions)
        row.append(c);
    return row;
}

QVariantList materialRow(const QString &code, const QString &name, const QMap<int, QVariant> &cells)
{
    QVariantList row(21);
    // A null QString becomes an empty QVariant, which writeWorkbook skips; an empty but non-null
    // string is written as a text cell.
    row[0] = code.isNull() ? QVariant() : QVariant(code);
    row[2] = name.isNull() ? QVariant() : QVariant(name);
    // Column numbers count from 1, so key 3 lands in row[2]. These cells come last and replace the
    // code or name when given key 1 or 3.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        row[it.key() - 1] = it.value();
    return row;
}

} // namespace archivetest
