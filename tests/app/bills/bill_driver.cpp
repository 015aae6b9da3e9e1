// A command-line driver of the bill saves, for trying them by hand and from scripts; built
// with the tests, not part of the program.
//
//   bill_driver (create|open) (sqlite FILE | postgres DATABASE) INPUT.json
//
// "create" makes a new program database (a server database through MORVANE_PG_DSN),
// "open" uses one that is there. INPUT may first add archive rows (store rooms, materials,
// departments, suppliers) and opening stock, then runs its actions in order: "save" a bill
// of a kind ("in", "out", "move", "pl"), "change" a stored bill ("stored": its number),
// "delete" one (taken back, then marked deleted, as the browse windows do). Lines name the
// line fields as the line tables do (f_rkrq, f_ckbm, f_bzsl, ...). For every action it prints
// the result, the message and the rows touched: the bill's rows and the totals rows of its
// store rooms and materials (and for in-store bills the payables and the provisional row).
// See the README for an example.
#include "Database.h"
#include "dmd_DataModule.h"
#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

// Puts the message on stderr, so that stdout carries nothing but the JSON, and gives 2 for main to
// return as the exit code. The text goes out in the local encoding, as a terminal expects it.
int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 2;
}

// The line fields of every kind by name; a kind's own fields come from its own table.
template <class TRecord>
void setCommon(TRecord &l, const QString &name, const QJsonValue &v)
{
    // texts[i] belongs to textNames[i], and the loop runs to the size of texts, so a field is
    // added to both arrays at the same place. A name in neither list passes through unchanged,
    // which is how a kind's own fields get past this function. The text goes through QVariant, so
    // a code written as the JSON number 12 arrives as "12"; one with leading zeros has to be a
    // JSON string.
    QString *texts[] = {&l.f_djh, &l.f_clbm, &l.f_clmc, &l.f_jldw, &l.f_pc, &l.f_bz, &l.f_zdrbm, &l.f_scbz};
    const char *textNames[] = {"f_djh", "f_clbm", "f_clmc", "f_jldw", "f_pc", "f_bz", "f_zdrbm", "f_scbz"};
    double *numbers[] = {&l.f_bzsl, &l.f_sl, &l.f_dj, &l.f_sj, &l.f_hsje, &l.f_clsl};
    const char *numberNames[] = {"f_bzsl", "f_sl", "f_dj", "f_sj", "f_hsje", "f_clsl"};
    for (size_t i = 0; i < std::size(texts); ++i)
        if (name == QLatin1String(textNames[i]))
            *texts[i] = v.toVariant().toString();
    for (size_t i = 0; i < std::size(numbers); ++i)
        if (name == QLatin1String(numberNames[i]))
            *numbers[i] = v.toDouble();
}

// One field of a kind's own, with the place its value goes to. The entry sets the pointer of the
// field's type and leaves the other two null. The pointers reach into one record, so the list is
// built anew for every line.
struct Field {
    const char *name;
    QString *text;
    double *number;
    int *integer;
};

// Copies one input line into a record: each key is tried on the common fields, then on the kind's
// own list. A key found in neither is passed over without a message, so a misspelt field keeps the
// record's initial value.
template <class TRecord>
void fill(TRecord &l, const QJsonObject &o, const QList<Field> &own)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        setCommon(l, it.key(), it.value());
        for (const Field &f : own) {
            if (it.key() != QLatin1String(f.name))
                continue;
            if (f.text)
                *f.text = it.value().toVariant().toString();
            if (f.number)
                *f.number = it.value().toDouble();
            // toInt() gives 0 for a value that is not a whole number, 2.5 for example.
            if (f.integer)
                *f.integer = it.value().toInt();
        }
    }
    // A line that gives only one of the two quantities has them equal.
    if (!o.contains(QStringLiteral("f_sl")))
        l.f_sl = l.f_bzsl;
    // The test is on the key, not on the value: a quantity given as 0 stays 0. With f_bzsl 5
    // alone, the step above has made f_sl 5 and this one copies it back; with f_sl 5 alone, this
    // one makes f_bzsl 5.
    if (!o.contains(QStringLiteral("f_bzsl")))
        l.f_bzsl = l.f_sl;
}

// Runs a query and gives its rows as JSON objects, an empty array when there are none. Column
// names are lower-cased, so that a script finds the same keys whatever case the database reports.
// QJsonObject keeps its keys sorted, so the order of the columns is not kept.
QJsonArray rowsOf(const QString &sql, const QVariantList &values)
{
    QJsonArray rows;
    QSqlQuery q = DM->g_conn.query(sql, values);
    while (q.next()) {
        QJsonObject row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), QJsonValue::fromVariant(q.value(i)));
        rows.append(row);
    }
    return rows;
}

// Adds the archive rows first and the opening stock after them, since the stock names stores and
// materials. A part the input leaves out reads as an empty array and adds nothing. This runs for
// "open" as well, where the rows join those already in the database.
void addArchives(const QString &period, const QJsonObject &archives)
{
    auto table = [&period](const char *suffix) { return mv::periodTable(period, QString::fromLatin1(suffix)); };
    for (const QJsonValue &v : archives.value(QStringLiteral("stores")).toArray())
        DM->g_conn.run(QStringLiteral("insert into ") + table("_ckda") + QStringLiteral("(f_ckbm,f_ckmc) values(?,?)"),
                       {v[QStringLiteral("code")].toString(), v[QStringLiteral("name")].toString()});
    for (const QJsonValue &v : archives.value(QStringLiteral("materials")).toArray())
        DM->g_conn.run(QStringLiteral("insert into ") + table("_clda")
                           + QStringLiteral("(f_clbm,f_clmc,f_cltm,f_jldw1,f_jb,f_mj) values(?,?,'',?,1,1)"),
                       {v[QStringLiteral("code")].toString(), v[QStringLiteral("name")].toString(), v[QStringLiteral("unit")].toString()});
    for (const QJsonValue &v : archives.value(QStringLiteral("departments")).toArray())
        DM->g_conn.run(QStringLiteral("insert into ") + table("_bmda") + QStringLiteral("(f_bmbm,f_bmmc,f_jb,f_mj) values(?,?,1,1)"),
                       {v[QStringLiteral("code")].toString(), v[QStringLiteral("name")].toString()});
    for (const QJsonValue &v : archives.value(QStringLiteral("suppliers")).toArray())
        DM->g_conn.run(QStringLiteral("insert into ") + table("_gysda") + QStringLiteral("(f_gysbm,f_gysmc,f_jb,f_mj) values(?,?,1,1)"),
                       {v[QStringLiteral("code")].toString(), v[QStringLiteral("name")].toString()});
    // The lines are gathered by bill number, because SaveOpeningStock takes a whole bill at a
    // time. Lines of one bill keep their input order; the bills themselves come out of the hash in
    // no fixed order.
    QHash<QString, QList<TOpeningStockLine>> opening;
    for (const QJsonValue &v : archives.value(QStringLiteral("opening")).toArray()) {
        TOpeningStockLine l;
        // The first day of the period: "202401" gives "20240101".
        l.openingDate = period + QStringLiteral("01");
        l.store = v[QStringLiteral("store")].toString();
        l.position = v[QStringLiteral("position")].toString();
        l.material = v[QStringLiteral("material")].toString();
        l.batch = v[QStringLiteral("batch")].toString();
        // The record takes its figures as text. Fifteen digits are asked for because the default
        // of six would turn 1234567.89 into 1.23457e+06.
        l.quantity = QString::number(v[QStringLiteral("quantity")].toDouble(), 'g', 15);
        l.amount = QString::number(v[QStringLiteral("amount")].toDouble(), 'g', 15);
        // The price is not read from the input but worked out: an amount of 100 over a quantity of
        // 8 gives 12.5. A quantity of 0 gives the price 0 instead of a division by zero.
        l.price = l.quantity.toDouble() == 0 ? QStringLiteral("0") : QString::number(l.amount.toDouble() / l.quantity.toDouble(), 'g', 15);
        l.maker = QStringLiteral("ADMIN");
        opening[v[QStringLiteral("bill")].toString()].append(l);
    }
    for (auto it = opening.begin(); it != opening.end(); ++it) {
        // A bill that is not saved is turned into a DbError, which main catches, so the driver
        // ends before any action runs on incomplete stock.
        const TServiceResult r = SaveOpeningStock(MainConnection(), period, it.key(), *it, true);
        if (!r.ok())
            throw mv::DbError(r.message);
    }
}

// Gives the suffix of the kind's line table, which periodTable joins to the period. "pl" has no
// test of its own: it and any unknown kind end at "_clsy", in step with the last branches of
// runAction, which treat them as profit and loss.
const char *lineTable(const QString &kind)
{
    if (kind == QLatin1String("in"))
        return "_clrk";
    if (kind == QLatin1String("out"))
        return "_clck";
    if (kind == QLatin1String("move"))
        return "_clyk";
    return "_clsy";
}

// Runs one action; the stores, materials and suppliers it touched are added to the sets.
QJsonObject runAction(const QString &period, const QJsonObject &a, QSet<QString> &stores, QSet<QString> &materials,
                      QSet<QString> &suppliers, QString &number)
{
    const QString what = a.value(QStringLiteral("do")).toString();
    const QString kind = a.value(QStringLiteral("kind")).toString();
    QJsonObject out{{QStringLiteral("do"), what}, {QStringLiteral("kind"), kind}};
    const QJsonArray lines = a.value(QStringLiteral("lines")).toArray();
    // As constructed, the state is that of a new bill, and it stays so for any "do" other than
    // "change". The assignment for a change replaces the whole state, so the answer about negative
    // cost has to be set after it.
    TBillEditState edit;
    if (what == QLatin1String("change"))
        edit = {true, a.value(QStringLiteral("stored")).toString()};
    // The user's yes to the question about lines costed below zero.
    edit.negativeCostAnswered = a.value(QStringLiteral("negativeCostAnswered")).toBool();
    // A delete names its bill and a change starts from the stored number; for a save this is empty
    // until the lines are read. main looks up the bill's rows by this number.
    number = what == QLatin1String("delete") ? a.value(QStringLiteral("number")).toString() : edit.storedNumber;
    TServiceResult result;
    // What the bill touches is read from its stored lines, as a delete brings none in the input.
    // That has to happen before the delete: the queries ask for rows with f_scbz '0', and the
    // deleted rows no longer have it.
    if (what == QLatin1String("delete")) {
        const QString table = mv::periodTable(period, QString::fromLatin1(lineTable(kind)));
        // The columns to read and the set each one feeds. A move line has two stores, f_yrck and
        // f_ycck, in place of f_ckbm, and an in-store line also has a supplier.
        QList<QPair<QString, QSet<QString> *>> columns{{QStringLiteral("f_clbm"), &materials}};
        if (kind == QLatin1String("move"))
            columns << qMakePair(QStringLiteral("f_yrck"), &stores) << qMakePair(QStringLiteral("f_ycck"), &stores);
        else
            columns << qMakePair(QStringLiteral("f_ckbm"), &stores);
        if (kind == QLatin1String("in"))
            columns << qMakePair(QStringLiteral("f_gysbm"), &suppliers);
        for (const auto &column : columns) {
            QSqlQuery q = DM->g_conn.query(QStringLiteral("select ") + column.first + QStringLiteral(" from ") + table
                                               + QStringLiteral(" where f_djh=? and f_scbz='0'"),
                                           {number});
            while (q.next())
                column.second->insert(q.value(0).toString());
        }
        // The browse windows' delete, by the bill's own maker (the driver logs nobody in).
        const QString maker = DM->g_conn
                                  .scalar(QStringLiteral("select f_zdrbm from ") + table
                                              + QStringLiteral(" where f_djh=? and f_scbz='0' order by f_dnxh"),
                                          {number})
                                  .toString();
        const TBillKind billKind = kind == QLatin1String("in")     ? bkInStore
                                   : kind == QLatin1String("out")  ? bkOutStore
                                   : kind == QLatin1String("move") ? bkMove
                                                                   : bkProfitLoss;
        result = DeleteBrowsedBill(MainConnection(), billKind, period, number, maker);
        // A delete has no steps: anything but done is its line table's.
        if (!result.ok())
            result.status = TServiceResult::Failed;
    } else if (kind == QLatin1String("in")) {
        TInStoreRecords r;
        for (const QJsonValue &v : lines) {
            // The record list owns the line and Add() gives a pointer to it, so fill writes
            // straight into what is saved below. The codes are put in the sets after fill, when
            // the record has them.
            TInStoreRecord &l = *r.Add();
            fill(l, v.toObject(),
                 {{"f_rkrq", &l.f_rkrq, nullptr, nullptr},
                  {"f_bmbm", &l.f_bmbm, nullptr, nullptr},
                  {"f_gysbm", &l.f_gysbm, nullptr, nullptr},
                  {"f_ckbm", &l.f_ckbm, nullptr, nullptr},
                  {"f_cwbm", &l.f_cwbm, nullptr, nullptr},
                  {"f_scrq", &l.f_scrq, nullptr, nullptr},
                  {"f_ddh", &l.f_ddh, nullptr, nullptr},
                  {"f_ywybm", &l.f_ywybm, nullptr, nullptr},
                  {"f_je", nullptr, &l.f_je, nullptr},
                  {"f_rklxbm", nullptr, nullptr, &l.f_rklxbm},
                  {"f_bzq", nullptr, nullptr, &l.f_bzq}});
            stores.insert(l.f_ckbm);
            materials.insert(l.f_clbm);
            suppliers.insert(l.f_gysbm);
        }
        // The bill's number is that of its first line, so all lines of one action should carry the
        // same f_djh. Without lines the number set above stands.
        if (r.GetCount() > 0)
            number = r.GetItem(0)->f_djh;
        // A flag the input leaves out is false, and so is one written as 1 or "true": toBool()
        // takes only a JSON true.
        result = SaveInStoreBill(MainConnection(), r, a.value(QStringLiteral("fromOrder")).toBool(), edit,
                                 a.value(QStringLiteral("awaiting")).toBool());
    } else if (kind == QLatin1String("out")) {
        ToutStoreRecords r;
        for (const QJsonValue &v : lines) {
            ToutStoreRecord &l = *r.Add();
            fill(l, v.toObject(),
                 {{"f_ckrq", &l.f_ckrq, nullptr, nullptr},
                  {"f_bmbm", &l.f_bmbm, nullptr, nullptr},
                  {"f_xmbm", &l.f_xmbm, nullptr, nullptr},
                  {"f_ckbm", &l.f_ckbm, nullptr, nullptr},
                  {"f_cwbm", &l.f_cwbm, nullptr, nullptr},
                  {"f_clybm", &l.f_clybm, nullptr, nullptr},
                  {"f_cb", nullptr, &l.f_cb, nullptr},
                  {"f_kcsl", nullptr, &l.f_kcsl, nullptr},
                  {"f_cklxbm", nullptr, nullptr, &l.f_cklxbm}});
            stores.insert(l.f_ckbm);
            materials.insert(l.f_clbm);
        }
        if (r.GetCount() > 0)
            number = r.GetItem(0)->f_djh;
        result = SaveOutStoreBill(MainConnection(), r, edit);
    } else if (kind == QLatin1String("move")) {
        TmoveStoreRecords r;
        for (const QJsonValue &v : lines) {
            TmoveStoreRecord &l = *r.Add();
            fill(l, v.toObject(),
                 {{"f_ykrq", &l.f_ykrq, nullptr, nullptr},
                  {"f_yrck", &l.f_yrck, nullptr, nullptr},
                  {"f_yrcw", &l.f_yrcw, nullptr, nullptr},
                  {"f_ycck", &l.f_ycck, nullptr, nullptr},
                  {"f_yccw", &l.f_yccw, nullptr, nullptr},
                  {"f_je", nullptr, &l.f_je, nullptr},
                  {"f_kcsl", nullptr, &l.f_kcsl, nullptr}});
            // Both stores of the line are recorded, so that the totals printed show the side the
            // goods left and the side they reached.
            stores << l.f_yrck << l.f_ycck;
            materials.insert(l.f_clbm);
        }
        if (r.GetCount() > 0)
            number = r.GetItem(0)->f_djh;
        result = SaveMoveBill(MainConnection(), r, edit);
    } else {
        // Reached by "pl" and by every kind not named above, as in lineTable.
        TsyStoreRecords r;
        for (const QJsonValue &v : lines) {
            TsyStoreRecord &l = *r.Add();
            fill(l, v.toObject(),
                 {{"f_syrq", &l.f_syrq, nullptr, nullptr},
                  {"f_ckbm", &l.f_ckbm, nullptr, nullptr},
                  {"f_cwbm", &l.f_cwbm, nullptr, nullptr},
                  {"f_je", nullptr, &l.f_je, nullptr},
                  {"f_sylx", nullptr, nullptr, &l.f_sylx}});
            stores.insert(l.f_ckbm);
            materials.insert(l.f_clbm);
        }
        if (r.GetCount() > 0)
            number = r.GetItem(0)->f_djh;
        result = SaveProfitLossBill(MainConnection(), r, edit);
    }
    // As the README shows it: -1 saved, -2 refused by the stock, else the step that failed.
    out.insert(QStringLiteral("result"), result.ok() ? -1 : result.status == TServiceResult::Refused ? -2 : result.step);
    out.insert(QStringLiteral("message"), result.message);
    return out;
}

} // namespace

// Checks the arguments, opens the database, sets the program's globals, then runs the input. The
// exit code is 2 for bad usage, unreadable input or a database error, and 0 otherwise: a bill that
// was refused or failed still ends with 0 and is seen in its "result", so a script has to read the
// JSON.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The five arguments include the program's own name.
    if (args.size() != 5 || (args[1] != QLatin1String("create") && args[1] != QLatin1String("open"))
        || (args[2] != QLatin1String("sqlite") && args[2] != QLatin1String("postgres")))
        return fail(QStringLiteral("usage: bill_driver (create|open) (sqlite FILE | postgres DATABASE) INPUT.json"));
    QFile file(args[4]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + args[4]);
    // On a syntax error the document is null and object() empty, so the error can be tested
    // afterwards. Valid JSON that is not an object, an array for instance, also gives an empty
    // object, and the run goes on with the defaults and no actions.
    QJsonParseError parseError;
    const QJsonObject input = QJsonDocument::fromJson(file.readAll(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("input: ") + parseError.errorString());

    // Has to stand before the first use of DM, through which this program reaches its connection,
    // and lives until main returns.
    TDM dm;
    const bool create = args[1] == QLatin1String("create");
    QString error;
    if (args[2] == QLatin1String("sqlite")) {
        // "create" replaces a file of that name, and what it held is gone. When there is no such
        // file, remove() fails and nothing depends on it.
        if (create)
            QFile::remove(args[3]);
        if (!DM->g_conn.openFile(args[3], &error))
            return fail(error);
    } else {
        // The new database cannot be connected to before it exists, so a second connection, to the
        // database the DSN names, creates it and is closed at the end of its block. Unlike the
        // SQLite file, a server database that already exists is not replaced: the statement fails
        // and the driver stops.
        mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        if (create) {
            mv::Connection admin(QStringLiteral("admin"));
            if (!admin.openServer(p, &error) || !admin.execIgnoringErrors(QStringLiteral("create database ") + args[3], {}, &error))
                return fail(error);
        }
        // The same server and login as before, with only the database changed.
        p.database = args[3];
        if (!DM->g_conn.openServer(p, &error))
            return fail(error);
    }

    // The default holds for a missing period and also for one that is not a string: the number
    // 202402 without quotes would run as "202401".
    const QString period = input.value(QStringLiteral("period")).toString(QStringLiteral("202401"));
    const QJsonObject settings = input.value(QStringLiteral("settings")).toObject();
    // These globals hold what the program otherwise takes from its settings. They are set before
    // the tables are made and the first bill is saved, and stay the same for all actions of a run.
    // Decimals not given are 2, switches not given are off.
    g_sCurPeriod = period;
    g_iQtyDecimals = settings.value(QStringLiteral("qtyDecimals")).toInt(2);
    g_iPriceDecimals = settings.value(QStringLiteral("priceDecimals")).toInt(2);
    g_iAmountDecimals = settings.value(QStringLiteral("amountDecimals")).toInt(2);
    g_bBatch = settings.value(QStringLiteral("batch")).toBool();
    g_bNegativeStock = settings.value(QStringLiteral("negativeStock")).toBool();
    QJsonArray output;
    try {
        if (create) {
            // Company name and start date are set only for a new database and before its objects
            // are created; the start is the first day of the period.
            g_sCompanyName = QStringLiteral("测试单位");
            g_sStartDate = period + QStringLiteral("01");
            CreateDatabaseObjects(DM->g_conn);
        }
        addArchives(period, input.value(QStringLiteral("archives")).toObject());
        for (const QJsonValue &v : input.value(QStringLiteral("actions")).toArray()) {
            // New sets for every action, so that each result shows the rows of its own bill and
            // not those of earlier ones. For a change they come from the new lines, so a store
            // found only in the old lines is not listed.
            QSet<QString> stores, materials, suppliers;
            QString number;
            QJsonObject done = runAction(period, v.toObject(), stores, materials, suppliers, number);
            QJsonObject rows;
            const QString kind = done.value(QStringLiteral("kind")).toString();
            const QString table = mv::periodTable(period, QString::fromLatin1(lineTable(kind)));
            // Read after the action, so this is the state it left. f_scbz is not filtered, so rows
            // marked deleted appear too, grouped apart from the others by the sort.
            rows.insert(table, rowsOf(QStringLiteral("select * from ") + table + QStringLiteral(" where f_djh=? order by f_scbz,f_dnxh"),
                                      {number}));
            // Every store is paired with every material of the bill, even where no line has the
            // two together: 2 stores and 3 materials make 6 queries for each table. A pair without
            // a row adds nothing. The sets have no fixed order, so neither have the rows.
            for (const char *suffix : {"_clrhj", "_clyhj", "_clrpc", "_clypc"}) {
                const QString totals = mv::periodTable(period, QString::fromLatin1(suffix));
                QJsonArray touched;
                for (const QString &store : stores)
                    for (const QString &material : materials)
                        for (const QJsonValue &r : rowsOf(QStringLiteral("select * from ") + totals + QStringLiteral(" where ")
                                                              + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ")
                                                              + mv::textEquals(QStringLiteral("f_clbm")),
                                                          {store, material}))
                            touched.append(r);
                rows.insert(totals, touched);
            }
            // Payables are looked up by supplier and so show the supplier's totals, not this
            // bill's share. tbzgmx is named without a period and is searched by the bill's number.
            if (kind == QLatin1String("in")) {
                for (const char *suffix : {"_yfrhj", "_yfyhj"}) {
                    const QString payables = mv::periodTable(period, QString::fromLatin1(suffix));
                    QJsonArray touched;
                    for (const QString &supplier : suppliers)
                        for (const QJsonValue &r :
                             rowsOf(QStringLiteral("select * from ") + payables + QStringLiteral(" where f_gysbm=?"), {supplier}))
                            touched.append(r);
                    rows.insert(payables, touched);
                }
                rows.insert(QStringLiteral("tbzgmx"), rowsOf(QStringLiteral("select * from tbzgmx where f_djh=?"), {number}));
            }
            done.insert(QStringLiteral("rows"), rows);
            output.append(done);
        }
    } catch (const mv::DbError &e) {
        // The results gathered so far are dropped and only the message appears, though actions
        // before the error have already run on the database.
        return fail(e.message());
    }
    // All results are printed together as one array, in the order of the actions. toJson() gives
    // UTF-8 whatever the local encoding is.
    std::printf("%s\n", QJsonDocument(output).toJson(QJsonDocument::Indented).constData());
    return 0;
}
