/*
 * Builds the database and the window that the lookup suites run against. SetUp lays the global
 * tables, the tables of period 202301 and the code schemes into the main connection, and the add
 * helpers then write archive rows through exec under the names table() gives. HostWindow supplies
 * the widgets a lookup is handed, while press and rowsOf drive its list and read it back as text.
 * The tables must exist before a helper writes to them, and the window must be active before a
 * test can check the focus.
 */
#include "LookupTestSupport.h"

#include "cls_LinkUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace lookuptest {

void LookupDbTest::SetUp()
{
    apptest::ProgramDbTest::SetUp();
    // A fatal failure or a skip in the base SetUp returns from that function only, so it is asked
    // for here. Without the check the lines below would go on to a connection that may not be
    // open.
    if (HasFatalFailure() || IsSkipped())
        return;
    // The lookups take the period from this global and the helpers take it from kPeriod, so the
    // two must agree or the lookups would search other tables than the helpers fill.
    g_sCurPeriod = kPeriod;
    CreateGlobalTables(main());
    CreatePeriodTables(kPeriod, main());
    // Under 333 each level adds three characters: 001001002 is 001, then 001001, then itself. A
    // TLink reads the schemes when it is constructed, so they are stored before a test makes one.
    for (const char *scheme : {"CLJB", "GYSJB", "BMJB", "KHJB"})
        SetSysParam(QLatin1String(scheme), QStringLiteral("333"), main());
}

void LookupDbTest::exec(const QString &sql, const QVariantList &values)
{
    main().run(sql, values);
}

void LookupDbTest::insertRow(const QString &tableName, const QVariantMap &values)
{
    // The condition is false for each row, so nothing is fetched, yet the record still describes
    // the name and type of each column.
    QSqlQuery q = main().query(QStringLiteral("select * from ") + tableName + QStringLiteral(" where 1=0"));
    const QSqlRecord rec = q.record();
    QStringList names;
    QStringList marks;
    QVariantList row;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        names << name;
        marks << QStringLiteral("?");
        bool given = false;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                row << it.value();
                given = true;
            }
        if (given)
            continue;
        switch (rec.field(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: row << 0; break;
        case QMetaType::QByteArray: row << QVariant(); break;
        // This text is empty but not null. Qt's SQL drivers bind a null QString as NULL, which a
        // NOT NULL column would refuse.
        default: row << QString(QLatin1String(""));
        }
    }
    exec(QStringLiteral("insert into ") + tableName + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (")
             + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
         row);
}

// The name is built from the constant, not from g_sCurPeriod, so the helpers keep to the fixture's
// tables even while a test changes the global.
QString LookupDbTest::table(const char *suffix)
{
    return QStringLiteral("tb") + kPeriod + QLatin1String(suffix);
}

// Amount, unit, price and the 90 in f_bzq are the same for every material, and the leaf-code test
// compares against them. A leaf of 1 marks a code that can be picked, 0 a group; nothing here
// checks level against the length of the code.
void LookupDbTest::addMaterial(const QString &code, const QString &name, int level, int leaf, const QString &spec, const QString &articleNo,
                               const QString &barcode)
{
    exec(QStringLiteral("insert into ") + table("_clda")
             + QStringLiteral(" (f_clbm,f_clmc,f_ggxh,f_clhh,f_cltm,f_jb,f_mj,f_clsl,f_jldw1,f_zhjj,f_bzq) "
                              "values (?,?,?,?,?,?,?,?,?,?,?)"),
         {code, name, spec, articleNo, barcode, level, leaf, 13.0, QStringLiteral("吨"), 2.5, 90});
}

void LookupDbTest::addSupplier(const QString &code, const QString &name, int level, int leaf)
{
    exec(QStringLiteral("insert into ") + table("_gysda") + QStringLiteral(" (f_gysbm,f_gysmc,f_zjf,f_jb,f_mj) values (?,?,?,?,?)"),
         {code, name, QStringLiteral("ZJF") + code, level, leaf});
}

void LookupDbTest::addDepartment(const QString &code, const QString &name, int level, int leaf)
{
    exec(QStringLiteral("insert into ") + table("_bmda") + QStringLiteral(" (f_bmbm,f_bmmc,f_fzr,f_jb,f_mj) values (?,?,?,?,?)"),
         {code, name, QStringLiteral("张三"), level, leaf});
}

void LookupDbTest::addProject(const QString &code, const QString &name, int level, int leaf, const QString &remark)
{
    exec(QStringLiteral("insert into ") + table("_xmcbda") + QStringLiteral(" (f_xmbm,f_xmmc,f_bz,f_jb,f_mj) values (?,?,?,?,?)"),
         {code, name, remark, level, leaf});
}

void LookupDbTest::addClient(const QString &code, const QString &name, int level, int leaf)
{
    exec(QStringLiteral("insert into ") + table("_khda") + QStringLiteral(" (f_bm,f_mc,f_zdysk,f_jb,f_mj) values (?,?,?,?,?)"),
         {code, name, 100.5, level, leaf});
}

void LookupDbTest::addStoreRoom(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into ") + table("_ckda") + QStringLiteral(" (f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values (?,?,?,?,?)"),
         {code, name, QStringLiteral("李四"), QStringLiteral("5551234"), QStringLiteral("10.0.0.1")});
}

void LookupDbTest::addClerk(const QString &code, const QString &name, const QVariant &department)
{
    exec(QStringLiteral("insert into ") + table("_clyda") + QStringLiteral(" (f_clybm,f_clymc,f_bmbm) values (?,?,?)"),
         {code, name, department});
}

// The remark is built from the position, A2 giving 备注A2, so a test can tell which row a pick was
// filled from.
void LookupDbTest::addPosition(const QString &store, const QString &position)
{
    exec(QStringLiteral("insert into ") + table("_cwda") + QStringLiteral(" (f_ckbm,f_cwbm,f_bz) values (?,?,?)"),
         {store, position, QStringLiteral("备注") + position});
}

void LookupDbTest::addKit(const QString &code, const QString &name, const QList<QPair<QString, double>> &contents)
{
    exec(QStringLiteral("insert into ") + table("_tcda") + QStringLiteral(" (f_tcbm,f_tcmc) values (?,?)"), {code, name});
    for (const auto &c : contents)
        exec(QStringLiteral("insert into ") + table("_tcnr") + QStringLiteral(" (f_tcbm,f_spbm,f_bzsl) values (?,?,?)"),
             {code, c.first, c.second});
}

void LookupDbTest::addBank(const QString &department, const QString &bank, const QString &account, const QString &phone)
{
    exec(QStringLiteral("insert into ") + table("_Bmyhda") + QStringLiteral(" (f_bmbm,f_khh,f_zh,f_dh,f_dz) values (?,?,?,?,?)"),
         {department, bank, account, phone, QStringLiteral("地址") + account});
}

void LookupDbTest::addPeriod(const QString &period, const QString &start, const QString &end)
{
    exec(QStringLiteral("insert into TbXtJzq (f_jzq,f_qsrq,f_jsrq) values (?,?,?)"), {period, start, end});
}

// The tree holds a group with two leaves, groups with a single one and a leaf on the first level.
// Many expected lists spell out these rows, so a material added here changes them.
void LookupDbTest::addMaterialTree()
{
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 0);
    addMaterial(QStringLiteral("001001001"), QStringLiteral("圆钢Φ10"), 3, 1, QStringLiteral("Φ10"), QStringLiteral("HH-10"),
                QStringLiteral("690001"));
    addMaterial(QStringLiteral("001001002"), QStringLiteral("圆钢Φ12"), 3, 1, QString(), QStringLiteral("HH-12"), QStringLiteral("690002"));
    addMaterial(QStringLiteral("001002"), QStringLiteral("角钢"), 2, 0);
    addMaterial(QStringLiteral("001002001"), QStringLiteral("角钢50"), 3, 1);
    addMaterial(QStringLiteral("002"), QStringLiteral("木材"), 1, 0);
    addMaterial(QStringLiteral("002001"), QStringLiteral("松木"), 2, 1);
    addMaterial(QStringLiteral("003"), QStringLiteral("油料"), 1, 1);
}

// The window owns the three widgets through Qt's parent link; the raw pointers only borrow them.
// The panel starts at 40 and is 380 high, filling the 420 of the window below the edits.
HostWindow::HostWindow() : window(std::make_unique<QWidget>())
{
    window->resize(640, 420);
    edit = new QLineEdit(window.get());
    edit->setGeometry(10, 10, 150, 24);
    next = new QLineEdit(window.get());
    next->setGeometry(170, 10, 150, 24);
    panel = new QWidget(window.get());
    panel->setGeometry(0, 40, 640, 380);
}

// Returns false when the window does not become active in time or the edit does not get the focus.
// Qt gives the focus only inside an active window, so tests of focus depend on this.
bool HostWindow::showActive()
{
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        return false;
    edit->setFocus();
    QApplication::processEvents();
    return edit->hasFocus();
}

void press(QWidget *widget, int key)
{
    QTest::keyClick(widget, Qt::Key(key));
}

// Rows come in list order whether or not the list is visible, so tests check ListVisible
// separately. An empty first cell leaves a leading bar.
QStringList rowsOf(const TLink &link)
{
    QStringList rows;
    for (int i = 0; i < link.ListView->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < link.ListView->columnCount(); ++c)
            cells << link.ListView->topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace lookuptest
