/*
 * Gives each test the contract and print tables on the connection of the base fixture and inserts
 * rows for it to query. Rows build on each other: the key returned by addType goes into
 * addTemplate, and that one's key into addContract.
 */
#include "ContractTestSupport.h"

#include "fun_SQLPublic.h"
#include "mdlContract.h"

namespace contracttest {

void ContractDbTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp does not stop this function, so it is checked
    // before the connection is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateContractTables(conn());
    CreatePrintTables(conn());
}

void ContractDbTest::TearDown()
{
    closePrintProgram();
    dorvell::gsQueryCondition.reset();
    mvtest::DatabaseTest::TearDown();
}

qint64 ContractDbTest::lastId(const QString &table, const QString &key)
{
    // Takes the highest key for the row just inserted, which holds while keys ascend and nothing
    // else inserts in between.
    return conn().scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
}

qint64 ContractDbTest::addType(const QString &name)
{
    conn().run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {name});
    return lastId(QStringLiteral("tb_ContractType"), QStringLiteral("ct_pkid"));
}

qint64 ContractDbTest::addTemplate(qint64 type, const QString &name)
{
    conn().run(QStringLiteral("insert into tb_Template (t_ContractTypeID, t_TemplateName, t_LockedPerson, "
                              "t_PaperOrientation, t_PaperWidth, t_PaperHeight) values (?, ?, '', 0, 21.59, 27.94)"),
               {type, name});
    return lastId(QStringLiteral("tb_Template"), QStringLiteral("t_pkid"));
}

qint64 ContractDbTest::addContract(qint64 templ, const QString &partyA, const QString &partyB, const QString &date,
                                   const QList<std::optional<double>> &margins, const QByteArray &body)
{
    QVariantList values{templ, partyA, partyB, date};
    for (int i = 0; i < 4; ++i) {
        // Order is left, top, right, bottom. Past the end of the list value() gives an empty
        // optional, so {2.5} stores left 2.5 and three NULLs.
        const std::optional<double> m = margins.value(i);
        values.append(m ? QVariant(*m) : QVariant());
    }
    // A null array, the default, is bound as NULL; an empty but non-null one is bound as a value.
    values.append(body.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(body));
    conn().run(QStringLiteral("insert into tb_Contract (c_TemplateID, c_J, c_Y, c_Date, c_Locked, c_BeingEdit, "
                              "c_EditPerson, c_LeftMargin, c_TopMargin, c_RightMargin, c_BottomMargin, c_Detail) "
                              "values (?, ?, ?, ?, '0', '0', '', ?, ?, ?, ?, ?)"),
               values);
    return lastId(QStringLiteral("tb_Contract"), QStringLiteral("c_pkid"));
}

} // namespace contracttest
