// Exchange packages built at one installation, carried, unpacked and loaded at another,
// on both database kinds and from a SQLite branch to a PostgreSQL head office.
#include "fun_UnitOutcome.h"
#include "DataTransferUnit.h"
#include "ExchangeTestSupport.h"
#include "Golden.h"
#include "TableFile.h"
#include "TestHarness.h"

#include <QDir>
#include <QFile>

using namespace extest;

namespace {

const QString kStart = QStringLiteral("20050110");
const QString kEnd = QStringLiteral("20050205");
const QString kBusiness = QStringLiteral("clrk;clck;clyk;cgddmx;clsy;clrhj;clyhj;");
const QString kBranchStore = QStringLiteral("02");

QMap<QString, QVariant> totalsKey(const QString &date, const QString &store)
{
    QMap<QString, QVariant> row{{QStringLiteral("f_ckbm"), store},
                                {QStringLiteral("f_cwbm"), QStringLiteral("01")},
                                {QStringLiteral("f_clbm"), QStringLiteral("0001")}};
    if (!date.isEmpty())
        row.insert(QStringLiteral("f_rq"), date);
    return row;
}

QMap<QString, QVariant> with(QMap<QString, QVariant> row, const QMap<QString, QVariant> &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The branch: store 02, lines in and out of the range, deleted ones, NULLs and apostrophes.
void seedBranch(mv::Connection &c)
{
    addInLine(c, kJan, QStringLiteral("20050112"), kBranchStore, QStringLiteral("R001"), 1, 12.345, QStringLiteral("0"),
              QStringLiteral("O'Brien's 货"));
    addInLine(c, kJan, QStringLiteral("20050112"), kBranchStore, QStringLiteral("R001"), 2, 7.5, QStringLiteral("0"), QString(),
              QStringLiteral("张三"));
    addInLine(c, kJan, QStringLiteral("20050115"), kBranchStore, QStringLiteral("R002"), 1, 1.0, QStringLiteral("1"));
    addInLine(c, kJan, QStringLiteral("20050105"), kBranchStore, QStringLiteral("R000"), 1, 2.0);
    addInLine(c, kFeb, QStringLiteral("20050203"), kBranchStore, QStringLiteral("R101"), 1, 0.1);
    addOutLine(c, kJan, QStringLiteral("20050114"), kBranchStore, QStringLiteral("C001"), 1, 4.25);
    addOutLine(c, kJan, QStringLiteral("20050125"), kBranchStore, QStringLiteral("C002"), 1, 3.0);
    addOutLine(c, kJan, QStringLiteral("20050116"), kBranchStore, QStringLiteral("C003"), 1, 3.0, QStringLiteral("1"));
    insertRow(
        c, kJan, QStringLiteral("clrhj"),
        with(totalsKey(QStringLiteral("20050112"), kBranchStore), {{QStringLiteral("f_rksl"), 3.0}, {QStringLiteral("f_rkje"), 12.345}}));
    insertRow(c, kJan, QStringLiteral("clrhj"),
              with(totalsKey(QStringLiteral("20050106"), kBranchStore), {{QStringLiteral("f_cksl"), 1.0}}));
    insertRow(c, kJan, QStringLiteral("clrpc"),
              with(totalsKey(QStringLiteral("20050112"), kBranchStore),
                   {{QStringLiteral("f_pc"), QStringLiteral("P1")}, {QStringLiteral("f_rksl"), 3.0}}));
    insertRow(c, kJan, QStringLiteral("clyhj"), with(totalsKey(QString(), kBranchStore), {{QStringLiteral("f_qcsl"), 10.0}}));
    insertRow(c, kJan, QStringLiteral("clypc"),
              with(totalsKey(QString(), kBranchStore), {{QStringLiteral("f_pc"), QStringLiteral("P1")},
                                                        {QStringLiteral("f_qcsl"), 10.0},
                                                        {QStringLiteral("f_rkrq"), QVariant()},
                                                        {QStringLiteral("f_bzq"), QVariant()}}));
    insertRow(c, kJan, QStringLiteral("clyk"),
              {{QStringLiteral("f_ykrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_djh"), QStringLiteral("Y001")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_yrck"), kBranchStore},
               {QStringLiteral("f_ycck"), QStringLiteral("05")},
               {QStringLiteral("f_yrcw"), QStringLiteral("01")},
               {QStringLiteral("f_yccw"), QStringLiteral("01")}});
    insertRow(c, kJan, QStringLiteral("cgddmx"),
              {{QStringLiteral("f_djh"), QStringLiteral("D001")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_gysbm"), QStringLiteral("G1")},
               {QStringLiteral("f_ddrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_dhrq"), QStringLiteral("20050120")},
               {QStringLiteral("f_ckbm"), kBranchStore},
               {QStringLiteral("f_bmbm"), QStringLiteral("01")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_rklxbm"), QStringLiteral("1")},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")},
               {QStringLiteral("f_bz"), QStringLiteral("it's urgent")},
               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
    insertRow(c, kJan, QStringLiteral("clsy"),
              {{QStringLiteral("f_syrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_djh"), QStringLiteral("S001")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_sylx"), 0},
               {QStringLiteral("f_ckbm"), kBranchStore},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")},
               {QStringLiteral("f_je"), -2.5}});
}

// The head office: lines of store 02 to be replaced, lines of store 03 and totals that stay.
void seedHeadOffice(mv::Connection &c)
{
    addInLine(c, kJan, QStringLiteral("20050113"), kBranchStore, QStringLiteral("R009"), 1, 99.0);
    addInLine(c, kJan, QStringLiteral("20050108"), kBranchStore, QStringLiteral("R008"), 1, 98.0);
    addInLine(c, kJan, QStringLiteral("20050113"), QStringLiteral("03"), QStringLiteral("S001"), 1, 97.0);
    addOutLine(c, kJan, QStringLiteral("20050113"), kBranchStore, QStringLiteral("C009"), 1, 96.0, QStringLiteral("1"));
    addOutLine(c, kJan, QStringLiteral("20050113"), QStringLiteral("03"), QStringLiteral("T001"), 1, 95.0);
    // The branch sends no out-store line for February: this one goes all the same.
    addOutLine(c, kFeb, QStringLiteral("20050202"), kBranchStore, QStringLiteral("C109"), 1, 94.0);
    insertRow(c, kJan, QStringLiteral("clrhj"),
              with(totalsKey(QStringLiteral("20050112"), kBranchStore), {{QStringLiteral("f_rksl"), 99.0}}));
    insertRow(c, kJan, QStringLiteral("clrhj"),
              with(totalsKey(QStringLiteral("20050113"), QStringLiteral("03")), {{QStringLiteral("f_rksl"), 5.0}}));
    insertRow(c, kJan, QStringLiteral("clrpc"),
              with(totalsKey(QStringLiteral("20050112"), kBranchStore),
                   {{QStringLiteral("f_pc"), QStringLiteral("P1")}, {QStringLiteral("f_rksl"), 99.0}}));
    insertRow(c, kJan, QStringLiteral("clrpc"),
              with(totalsKey(QStringLiteral("20050112"), kBranchStore),
                   {{QStringLiteral("f_pc"), QStringLiteral("P2")}, {QStringLiteral("f_rksl"), 4.0}}));
    insertRow(c, kJan, QStringLiteral("clyhj"), with(totalsKey(QString(), kBranchStore), {{QStringLiteral("f_qcsl"), 99.0}}));
    insertRow(c, kJan, QStringLiteral("clyhj"), with(totalsKey(QString(), QStringLiteral("03")), {{QStringLiteral("f_qcsl"), 6.0}}));
    insertRow(c, kJan, QStringLiteral("clyk"),
              {{QStringLiteral("f_ykrq"), QStringLiteral("20050102")},
               {QStringLiteral("f_clbm"), QStringLiteral("0009")},
               {QStringLiteral("f_djh"), QStringLiteral("Y900")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_yrck"), QStringLiteral("03")},
               {QStringLiteral("f_ycck"), QStringLiteral("04")},
               {QStringLiteral("f_yrcw"), QStringLiteral("01")},
               {QStringLiteral("f_yccw"), QStringLiteral("01")}});
    insertRow(c, kJan, QStringLiteral("clda"),
              {{QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_clmc"), QStringLiteral("螺丝")},
               {QStringLiteral("f_cltm"), QStringLiteral("")},
               {QStringLiteral("f_jb"), 1}});
}

const QString kInRange = QStringLiteral("f_ckbm = '02' and f_rkrq >= '20050110' and f_rkrq <= '20050205'");
const QString kOutRange = QStringLiteral("f_ckbm = '02' and f_ckrq >= '20050110' and f_ckrq <= '20050205'");

// A package of the business tables built at the branch and loaded at the head office.
void roundTrip(mv::Connection &branch, mv::Connection &office, const QString &root)
{
    seedBranch(branch);
    seedHeadOffice(office);
    const Exchange ex(nullptr, root);
    const QStringList officeOthers = dumpTable(office, mv::periodTable(kJan, QStringLiteral("clrk")),
                                               QStringLiteral("not (") + kInRange + QLatin1Char(')'));
    const QStringList officeClda = dumpTable(office, mv::periodTable(kJan, QStringLiteral("clda")));

    TransferResult built = ex.build(branch, kBusiness, kStart, kEnd);
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    EXPECT_TRUE(filesIn(ex.tables()).isEmpty());
    ASSERT_TRUE(ex.carry().ok);
    // Every chosen table once for each period of the range, the batch companions beside them.
    const QStringList files = filesIn(ex.unpacked());
    for (const QString &period : {kJan, kFeb})
        for (const QString &suffix :
             {QStringLiteral("clrk"), QStringLiteral("clck"), QStringLiteral("clyk"), QStringLiteral("cgddmx"), QStringLiteral("clsy"),
              QStringLiteral("clrhj"), QStringLiteral("clyhj"), QStringLiteral("clrpc"), QStringLiteral("clypc")})
            EXPECT_TRUE(files.contains(QStringLiteral("tb") + period + '_' + suffix)) << suffix.toStdString();

    TransferResult loaded = LoadTransferPackage(kBranchStore, ex.unpacked(), office);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_TRUE(loaded.log.isEmpty());

    for (const QString &period : {kJan, kFeb}) {
        const QString clrk = mv::periodTable(period, QStringLiteral("clrk"));
        const QString clck = mv::periodTable(period, QStringLiteral("clck"));
        // The sending store's live lines of the range, exactly.
        EXPECT_EQ(dumpTable(office, clrk, kInRange), dumpTable(branch, clrk, kInRange + QStringLiteral(" and f_scbz = '0'")));
        EXPECT_EQ(dumpTable(office, clck, kOutRange), dumpTable(branch, clck, kOutRange + QStringLiteral(" and f_scbz = '0'")));
        // The sending store's moves (from or to it) and profit-and-loss lines as the sender has
        // them; the purchase-order lines whole.
        const QString mine = QStringLiteral("f_ckbm = '02'");
        const QString myMoves = QStringLiteral("(f_ycck = '02' or f_yrck = '02')");
        for (const auto &[suffix, own] : {std::pair{QStringLiteral("clyk"), myMoves}, std::pair{QStringLiteral("cgddmx"), QString()},
                                          std::pair{QStringLiteral("clsy"), mine}}) {
            const QString t = mv::periodTable(period, suffix);
            if (!dumpTable(branch, t).isEmpty()) {
                EXPECT_EQ(dumpTable(office, t, own), dumpTable(branch, t)) << t.toStdString();
            }
        }
    }
    // The head office's own move between two other store rooms stays.
    EXPECT_EQ(office.scalar(QStringLiteral("select count(*) from tb200501_clyk where f_djh = 'Y900'")).toInt(), 1);
    EXPECT_EQ(dumpTable(office, mv::periodTable(kJan, QStringLiteral("clrk")), QStringLiteral("not (") + kInRange + QLatin1Char(')')),
              officeOthers);
    EXPECT_EQ(dumpTable(office, mv::periodTable(kJan, QStringLiteral("clda"))), officeClda);

    // Totals rows come in key by key and are then brought, with every key the load touched, to
    // what the lines give (test_TransferLedger); the keys it did not touch stay as they were,
    // and a day outside the range is not sent.
    const QString clrhj = mv::periodTable(kJan, QStringLiteral("clrhj"));
    EXPECT_EQ(office.scalar(QStringLiteral("select f_rksl from ") + clrhj + QStringLiteral(" where f_ckbm = '03'")).toDouble(), 5.0);
    EXPECT_EQ(office.scalar(QStringLiteral("select count(*) from ") + clrhj + QStringLiteral(" where f_rq = '20050106'")).toInt(), 0);
    const QString clyhj = mv::periodTable(kJan, QStringLiteral("clyhj"));
    EXPECT_EQ(office.scalar(QStringLiteral("select f_qcsl from ") + clyhj + QStringLiteral(" where f_ckbm = '03' and f_clbm = '0001'"))
                  .toDouble(),
              6.0);

    // A second load of the same package changes nothing.
    const auto once = dumpAll(office);
    TransferResult again = LoadTransferPackage(kBranchStore, ex.unpacked(), office);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(dumpAll(office), once);
}

class DataTransferTest : public OfficeAndBranchTest {
protected:
    mv::Connection &office() { return conn(); }
    mv::Connection &branch() { return branchDb(); }
    Exchange ex() const { return Exchange(this, workDir()); }

    // A package of the business tables built at the branch, unpacked at the head office.
    void sendBusinessPackage()
    {
        seedBranch(branch());
        seedHeadOffice(office());
        ASSERT_TRUE(ex().build(branch(), kBusiness, kStart, kEnd).ok);
        ASSERT_TRUE(ex().carry().ok);
    }
};

TEST_P(DataTransferTest, PeriodsOfARange)
{
    const struct {
        const char *start, *end, *periods;
    } cases[] = {
        {"20050110", "20050120", "200501;"}, {"20050110", "20050205", "200501;200502;"},
        {"20050101", "20050131", "200501;"}, {"20050301", "20050310", "200502;"},
        {"20040101", "20041231", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTransferPeriods(QString::fromLatin1(c.start), QString::fromLatin1(c.end), office()), QString::fromLatin1(c.periods))
            << c.start << "-" << c.end;
    EXPECT_EQ(CountCharOccurrences(QStringLiteral("clda;ckda;"), QStringLiteral(";")), 2);
    EXPECT_EQ(CountCharOccurrences(QString(), QStringLiteral(";")), 0);
}

TEST_P(DataTransferTest, BranchPackageLoadsAtHeadOffice)
{
    roundTrip(branch(), office(), workDir());
}

TEST_P(DataTransferTest, HeadOfficeArchivesReplaceTheBranchTables)
{
    insertRow(office(), kJan, QStringLiteral("clda"),
              {{QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_clmc"), QStringLiteral("D'Arcy 钢板")},
               {QStringLiteral("f_cltm"), QStringLiteral("")},
               {QStringLiteral("f_jb"), 1},
               {QStringLiteral("f_zhjj"), 2.75},
               {QStringLiteral("f_zp"), QByteArray("\x00\xff\x10", 3)}});
    insertRow(office(), kJan, QStringLiteral("ckda"),
              {{QStringLiteral("f_ckbm"), QStringLiteral("02")},
               {QStringLiteral("f_ckmc"), QStringLiteral("二号库")},
               {QStringLiteral("f_ip"), QStringLiteral("10.0.0.2")}});
    insertRow(
        branch(), kJan, QStringLiteral("clda"),
        {{QStringLiteral("f_clbm"), QStringLiteral("0009")}, {QStringLiteral("f_cltm"), QStringLiteral("")}, {QStringLiteral("f_jb"), 1}});
    insertRow(branch(), kJan, QStringLiteral("gysda"), {{QStringLiteral("f_gysbm"), QStringLiteral("G1")}, {QStringLiteral("f_jb"), 1}});
    const QStringList branchSuppliers = dumpTable(branch(), mv::periodTable(kJan, QStringLiteral("gysda")));

    ASSERT_TRUE(ex().build(office(), QStringLiteral("clda;gysda;ckda;"), QStringLiteral("20050115"), QStringLiteral("20050115")).ok);
    ASSERT_TRUE(ex().carry().ok);
    TransferResult loaded = LoadTransferPackage(QStringLiteral("02"), ex().unpacked(), branch());
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    for (const QString &suffix : {QStringLiteral("clda"), QStringLiteral("ckda")})
        EXPECT_EQ(dumpTable(branch(), mv::periodTable(kJan, suffix)), dumpTable(office(), mv::periodTable(kJan, suffix)));
    // A table received without rows leaves the local one as it is.
    EXPECT_EQ(dumpTable(branch(), mv::periodTable(kJan, QStringLiteral("gysda"))), branchSuppliers);
}

TEST_P(DataTransferTest, AFailureAtAnyTableLeavesEveryTableAsItWas)
{
    sendBusinessPackage();
    const auto before = dumpAll(office());
    const QStringList files = filesIn(ex().unpacked());
    // Each table file in turn cut short (refused before anything is written) or with its
    // first row twice (refused by the table's key while earlier tables are loaded already).
    int cut = 0, doubled = 0;
    for (const QString &file : files) {
        if (!file.startsWith(QLatin1String("tb")))
            continue;
        for (int variant = 0; variant < 2; ++variant) {
            const QString folder = path(QStringLiteral("damaged/%1_%2").arg(file).arg(variant));
            QDir().mkpath(folder);
            for (const QString &f : files)
                QFile::copy(ex().unpacked() + '/' + f, folder + '/' + f);
            if (variant == 0) {
                QFile target(folder + '/' + file);
                ASSERT_TRUE(target.resize(target.size() - 3));
                ++cut;
            } else {
                mv::TableData data;
                ASSERT_TRUE(mv::readTableFile(folder + '/' + file, data));
                if (data.rows.isEmpty())
                    continue;
                data.rows.append(data.rows.at(0));
                ASSERT_TRUE(mv::saveTableFile(data, folder + '/' + file));
                ++doubled;
            }
            TransferResult r = LoadTransferPackage(kBranchStore, folder, office());
            EXPECT_FALSE(r.ok) << file.toStdString() << " " << variant;
            EXPECT_EQ(dumpAll(office()), before) << file.toStdString() << " " << variant;
        }
    }
    EXPECT_EQ(cut, 18);
    EXPECT_EQ(doubled, 10);

    // Neither another line of the same bill nor a deleted line of the same number is a clash.
    addInLine(office(), kFeb, QStringLiteral("20050201"), QStringLiteral("03"), QStringLiteral("R101"), 7, 1.0);
    addInLine(office(), kFeb, QStringLiteral("20050201"), QStringLiteral("03"), QStringLiteral("R101"), 1, 1.0, QStringLiteral("1"));
    ASSERT_TRUE(LoadTransferPackage(kBranchStore, ex().unpacked(), office()).ok);

    // A received line whose bill and line number another store holds live refuses it all.
    office().run(QStringLiteral("delete from tb200502_clrk where f_ckbm = '02'"));
    office().run(QStringLiteral("update tb200502_clrk set f_scbz = '0' where f_djh = 'R101' and f_dnxh = 1"));
    const auto withClash = dumpAll(office());
    TransferResult r = LoadTransferPackage(kBranchStore, ex().unpacked(), office());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log, QStringList{QStringLiteral("==============入库单号R101已存在，请检查！")});
    // The refusal says it too, and a log that holds it takes it once.
    EXPECT_EQ(r.error, QStringLiteral("入库单号R101已存在，请检查！"));
    EXPECT_TRUE(TransferErrorForLog(r).isEmpty());
    EXPECT_EQ(dumpAll(office()), withClash);
}

// A package damaged on the way, one row each: cut in half, or four bytes changed in its
// middle. Nothing of it is loaded.
struct Damage {
    const char *name;
    bool cut;
};
const Damage kDamages[] = {{"cut_in_half", true}, {"four_bytes_changed", false}};

class DamagedPackages : public DataTransferTest {};

TEST_P(DamagedPackages, ADamagedPackageLoadsNothing)
{
    const Damage &d = mvtest::currentRow(kDamages);
    sendBusinessPackage();
    const auto before = dumpAll(office());
    const QString package = ex().receive() + QStringLiteral("/SendDataFile.QRC");
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.cut ? whole.left(whole.size() / 2) : QByteArray(whole).replace(whole.size() / 2, 4, "\x55\xAA\x55\xAA"));
    f.close();
    TransferResult unpacked = UnpackTransferPackage(ex().receive(), ex().unpacked());
    // A cut package never unpacks; a changed byte may only show in a table file.
    if (d.cut) {
        EXPECT_FALSE(unpacked.ok);
        EXPECT_TRUE(filesIn(ex().unpacked()).isEmpty());
    }
    EXPECT_FALSE(LoadTransferPackage(kBranchStore, ex().unpacked(), office()).ok);
    EXPECT_EQ(dumpAll(office()), before);
}

// A load the database cannot take says why in the user's words, not the driver's, and
// leaves every table as it was.
class LoadFailures : public DataTransferTest {};

TEST_P(LoadFailures, SaysWhyAndLoadsNothing)
{
    const mvtest::TFailureRow &f = failureRow();
    // More in-store lines than the pages the head office has room in.
    seedBranch(branch());
    seedHeadOffice(office());
    {
        mv::Transaction tx(branch());
        for (int i = 0; i < 300; ++i)
            addInLine(branch(), kJan, QStringLiteral("20050115"), kBranchStore, QStringLiteral("M%1").arg(i), 1, 1.0, QStringLiteral("0"),
                      QString(60, QLatin1Char('x')));
        tx.commit();
    }
    ASSERT_TRUE(ex().build(branch(), kBusiness, kStart, kEnd).ok);
    ASSERT_TRUE(ex().carry().ok);
    if (kind() == mv::DbKind::Sqlite)
        office().run(QStringLiteral("vacuum"));
    const auto before = dumpAll(office());
    makeFailure(office(), f);
    const TransferResult r = LoadTransferPackage(kBranchStore, ex().unpacked(), office());
    EXPECT_FALSE(r.ok);
    // A unit of work that lost its connection says that nothing was saved.
    EXPECT_EQ(r.error, f.failure == mv::DbFailure::ConnectionLost ? LostConnectionNotSavedMessage() : mv::failureMessage(f.failure));
    undoFailure(office());
    std::unique_ptr<mv::Connection> other;
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond(QStringLiteral("check"));
    EXPECT_EQ(dumpAll(other ? *other : office()), before);
}

MORVANE_DB_ROWS_BY_KIND(LoadFailures, mvtest::kFileFailureRows, mvtest::kServerFailureRows);

TEST_P(DataTransferTest, OnlyExchangedTablesAreLoaded)
{
    insertRow(branch(), kJan, QStringLiteral("clyk"),
              {{QStringLiteral("f_ykrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_djh"), QStringLiteral("Y'01")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_yrck"), QStringLiteral("02")},
               {QStringLiteral("f_ycck"), QStringLiteral("05")},
               {QStringLiteral("f_yrcw"), QStringLiteral("01")},
               {QStringLiteral("f_yccw"), QStringLiteral("01")}});
    insertRow(office(), kJan, QStringLiteral("czyda"), {{QStringLiteral("f_czybm"), QStringLiteral("01")}});
    ASSERT_TRUE(ex().build(branch(), QStringLiteral("clyk;"), QStringLiteral("20050111"), QStringLiteral("20050111")).ok);
    ASSERT_TRUE(ex().carry().ok);
    // Names that are no table of the exchange, and one that would be SQL, in the index.
    const QString folder = ex().unpacked();
    QFile::copy(folder + QStringLiteral("/tb200501_clyk"), folder + QStringLiteral("/tb200501_czyda"));
    QFile index(folder + QStringLiteral("/ddd.txt"));
    ASSERT_TRUE(index.open(QIODevice::Append));
    index.write("tb200501_czyda\r\ntb200501_clyk;delete from tbsysmsg\r\n../tb200501_clyk\r\nSetup.Cfg\r\ntbsysmsg\r\n");
    index.close();
    const QStringList czyda = dumpTable(office(), mv::periodTable(kJan, QStringLiteral("czyda")));

    TransferResult r = LoadTransferPackage(kBranchStore, folder, office());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.log.size(), 3) << r.log.join('\n').toStdString();
    EXPECT_EQ(office().scalar(QStringLiteral("select f_djh from tb200501_clyk")).toString(), QStringLiteral("Y'01"));
    EXPECT_EQ(dumpTable(office(), mv::periodTable(kJan, QStringLiteral("czyda"))), czyda);
    EXPECT_EQ(office().scalar(QStringLiteral("select count(*) from TbSysMsg")).toInt(), 1);
}

TEST_P(DataTransferTest, BuildPacksOnlyWhatItWrote)
{
    insertRow(branch(), kJan, QStringLiteral("clsy"),
              {{QStringLiteral("f_syrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_djh"), QStringLiteral("S001")},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_sylx"), 0},
               {QStringLiteral("f_ckbm"), QStringLiteral("02")},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")}});
    // A table file left by a build that broke off, and the files placed for this package.
    QDir().mkpath(ex().tables());
    for (const char *name : {"tb200501_clda", "Setup.Cfg", "zeb.txt"}) {
        QFile f(ex().tables() + '/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left here");
    }
    // A name outside the exchange lists (as a received Setup.Cfg might hold) is skipped.
    TransferResult built = ex().build(branch(), QStringLiteral("clsy;czyda;"), QStringLiteral("20050111"), QStringLiteral("20050111"));
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.log.size(), 1);
    EXPECT_TRUE(filesIn(ex().tables()).isEmpty());
    ASSERT_TRUE(ex().carry().ok);
    EXPECT_EQ(filesIn(ex().unpacked()), (QStringList{QStringLiteral("Setup.Cfg"), QStringLiteral("ddd.txt"),
                                                     QStringLiteral("tb200501_clsy"), QStringLiteral("zeb.txt")}));
    QFile index(ex().unpacked() + QStringLiteral("/ddd.txt"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), QByteArray("20050111,20050111\r\nSetup.Cfg\r\nddd.txt\r\ntb200501_clsy\r\nzeb.txt\r\n"));

    // A build that fails on a table leaves neither table files nor the old package.
    branch().run(QStringLiteral("drop table tb200502_clsy"));
    TransferResult failed = ex().build(branch(), QStringLiteral("clyk;clsy;"), QStringLiteral("20050111"), QStringLiteral("20050210"));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(filesIn(ex().tables()).isEmpty());
    EXPECT_FALSE(QFile::exists(ex().send() + QStringLiteral("/SendDataFile.QRC")));

    // No period in the range, or a list without ";": nothing is written.
    EXPECT_FALSE(ex().build(branch(), QStringLiteral("clsy;"), QStringLiteral("20040101"), QStringLiteral("20040102")).ok);
    EXPECT_FALSE(ex().build(branch(), QStringLiteral("clsy"), QStringLiteral("20050111"), QStringLiteral("20050111")).ok);
    EXPECT_TRUE(filesIn(ex().tables()).isEmpty());
}

TEST_P(DataTransferTest, PeriodsTheReceiverLacksAreIgnored)
{
    sendBusinessPackage();
    office().run(QStringLiteral("delete from TbXtJzq where f_jzq = ?"), {kFeb});
    const QStringList february = dumpTable(office(), mv::periodTable(kFeb, QStringLiteral("clck")));
    ASSERT_EQ(february.size(), 1);
    TransferResult r = LoadTransferPackage(kBranchStore, ex().unpacked(), office());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(dumpTable(office(), mv::periodTable(kFeb, QStringLiteral("clck"))), february);
    EXPECT_EQ(office().scalar(QStringLiteral("select count(*) from tb200501_clrk where f_djh = 'R001'")).toInt(), 2);

    // None of the package's periods: nothing is loaded.
    office().run(QStringLiteral("delete from TbXtJzq"));
    office().run(QStringLiteral("delete from tb200501_clrk"));
    r = LoadTransferPackage(kBranchStore, ex().unpacked(), office());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(office().scalar(QStringLiteral("select count(*) from tb200501_clrk")).toInt(), 0);
}

// An unpacked package as text: the index as it stands, then every table file decoded, its
// columns with their types and its rows in the file's order (a value with its type letter:
// N null, I integer, F float, T text, B bytes, ? another).
QString packageContents(const QString &folder)
{
    QString out;
    for (const QString &name : filesIn(folder)) {
        const QString path = QDir(folder).filePath(name);
        out += QStringLiteral("== ") + name + QLatin1Char('\n');
        if (name == kTransferIndexFile) {
            QFile f(path);
            out += f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toPercentEncoding(" ,;.:_\r\n"))
                                               : QStringLiteral("(unreadable)");
            out += QLatin1Char('\n');
            continue;
        }
        mv::TableData data;
        QString error;
        if (!mv::readTableFile(path, data, &error)) {
            out += QStringLiteral("(unreadable: %1)\n").arg(error);
            continue;
        }
        QStringList columns;
        for (const mv::TableColumn &c : data.columns)
            columns << c.name + QLatin1Char(':') + QString::number(int(c.type));
        out += columns.join(QLatin1Char(' ')) + QLatin1Char('\n');
        for (const QVariantList &row : data.rows) {
            QStringList cells;
            for (const QVariant &v : row) {
                const QChar type = v.isNull()                            ? QLatin1Char('N')
                                   : v.typeId() == QMetaType::LongLong   ? QLatin1Char('I')
                                   : v.typeId() == QMetaType::Double     ? QLatin1Char('F')
                                   : v.typeId() == QMetaType::QString    ? QLatin1Char('T')
                                   : v.typeId() == QMetaType::QByteArray ? QLatin1Char('B')
                                                                         : QLatin1Char('?');
                cells << QString(type) + QLatin1Char(':')
                             + (type == QLatin1Char('F') ? QString::number(v.toDouble(), 'g', 17) : v.toString());
            }
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// The package a branch builds from the seeded tables, pinned: what it holds, readably, then
// its bytes, which a head office of an older release reads too. The only dates in it are the
// range the test gives; nothing in a package names the computer.
TEST_P(DataTransferTest, TheBranchPackageIsPinned)
{
    seedBranch(branch());
    ASSERT_TRUE(ex().build(branch(), kBusiness, kStart, kEnd).ok);
    ASSERT_TRUE(ex().carry().ok);
    // A PostgreSQL database names its columns in lower case, the SQLite file as they were
    // created, and the package carries the names: one folder a kind.
    const QString folder = QStringLiteral("exchange/branch_package/") + QString::fromStdString(mvtest::kindName({kind(), 0})).toLower();
    EXPECT_TRUE(mvtest::matchesGolden(folder + QStringLiteral("/contents.txt"), packageContents(ex().unpacked())));
    QFile package(ex().send() + QStringLiteral("/SendDataFile.QRC"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mvtest::matchesGoldenBytes(folder + QStringLiteral("/SendDataFile.QRC"), package.readAll()));
}

TEST_P(DataTransferTest, AnEmptyListCarriesOnlyTheParameters)
{
    ASSERT_TRUE(ex().build(branch(), QString(), QStringLiteral("20050111"), QStringLiteral("20050111")).ok);
    ASSERT_TRUE(ex().carry().ok);
    EXPECT_EQ(filesIn(ex().unpacked()), (QStringList{QStringLiteral("ddd.txt"), QStringLiteral("tbsysmsg")}));
    office().run(QStringLiteral("update TbSysMsg set f_csz = '200502'"));
    const auto before = dumpAll(office());
    TransferResult r = LoadTransferPackage(kBranchStore, ex().unpacked(), office());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.log.isEmpty());
    EXPECT_EQ(dumpAll(office()), before);
    EXPECT_EQ(office().scalar(QStringLiteral("select f_csz from TbSysMsg")).toString(), QStringLiteral("200502"));
}

TEST_P(DataTransferTest, ReplacedRowsMatchColumnsByNameAndFillNulls)
{
    insertRow(
        office(), kJan, QStringLiteral("clda"),
        {{QStringLiteral("f_clbm"), QStringLiteral("0009")}, {QStringLiteral("f_cltm"), QStringLiteral("")}, {QStringLiteral("f_jb"), 1}});
    // The received columns in another order, some values NULL.
    mv::TableData rows;
    const QStringList names = office().columnNames(mv::periodTable(kJan, QStringLiteral("clda")));
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        rows.columns.append(mv::TableColumn{*it, mv::ColumnType::Text});
    QVariantList row(names.size());
    auto set = [&](const QString &column, const QVariant &v) { row[rows.columnIndex(column)] = v; };
    set(QStringLiteral("f_clbm"), QStringLiteral("0001"));
    set(QStringLiteral("f_clmc"), QStringLiteral("板"));
    set(QStringLiteral("f_jb"), qint64(2));
    set(QStringLiteral("f_zhjj"), 1.25);
    rows.rows.append(row);
    // The rows come as a received file does, read back from one.
    auto replace = [&](const QString &table) {
        mv::TableData received;
        QString error;
        if (!mv::saveTableFile(rows, path(QStringLiteral("received")), &error)
            || !mv::readTableFile(path(QStringLiteral("received")), received, &error))
            throw std::runtime_error(error.toStdString());
        ReplaceTableRows(table, received, office());
    };
    replace(QStringLiteral("tb200501_clda"));
    const QStringList dump = dumpTable(office(), mv::periodTable(kJan, QStringLiteral("clda")));
    ASSERT_EQ(dump.size(), 1);
    QMap<QString, QString> cell;
    for (const QString &c : dump.first().split('|'))
        cell.insert(c.section('=', 0, 0), c.section('=', 1));
    const QMap<QString, QString> expected = {{"f_clbm", "T:0001"}, {"f_clmc", "T:板"}, {"f_jb", "I:2"}, {"f_zhjj", "F:1.25"},
                                             {"f_clhh", "T:"},     {"f_ggxh", "T:"},   {"f_mj", "I:0"}, {"f_bzq", "I:0"},
                                             {"f_clsl", "F:0"},    {"f_dwbl2", "F:0"}, {"f_zp", "N"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(cell.value(it.key()), it.value()) << it.key().toStdString();

    // A received file without a column the table fills refuses the rows; a name outside the
    // exchange is never made a table name.
    rows.columns.removeAt(rows.columnIndex(QStringLiteral("f_jb")));
    EXPECT_THROW(replace(QStringLiteral("tb200501_clda")), mv::DbError);
    EXPECT_THROW(replace(QStringLiteral("tb200501_czyda")), mv::DbError);
    EXPECT_THROW(replace(QStringLiteral("tb200501_clda x")), mv::DbError);
}

// A totals table is the ledger's alone: the table import refuses each the exchange names,
// however spelled, and leaves its rows as they were; a package merges them key by key instead.
struct TotalsNameRow {
    const char *name;
    const char *file;    // the name handed in
    const char *columns; // of a stored row, with its values below
    const char *values;
};
const TotalsNameRow kTotalsNames[] = {
    {"daily_stock", "tb200501_clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm", "'20050105','01','A','001'"},
    {"period_stock_upper_case", "TB200501_CLYHJ", "f_ckbm,f_cwbm,f_clbm", "'01','A','001'"},
    {"daily_batch", "tb200501_clrpc", "f_rq,f_ckbm,f_cwbm,f_clbm,f_pc", "'20050105','01','A','001','P1'"},
    {"period_batch", "tb200501_clypc", "f_ckbm,f_cwbm,f_clbm,f_pc", "'01','A','001','P1'"},
    {"daily_payables", "tb200501_yfrhj", "f_rq,f_bmbm,f_gysbm", "'20050105','01','S1'"},
    {"period_receivables", "tb200501_ysyhj", "f_bmbm,f_khbm", "'01','K1'"},
};

class TotalsTableImport : public DataTransferTest {};

TEST_P(TotalsTableImport, IsRefusedAndTheRowsStay)
{
    const TotalsNameRow &row = mvtest::currentRow(kTotalsNames);
    const QString table = QString::fromLatin1(row.file).toLower();
    office().run(
        QStringLiteral("insert into %1(%2) values(%3)").arg(table, QString::fromLatin1(row.columns), QString::fromLatin1(row.values)));
    const QStringList before = dumpTable(office(), table);
    ASSERT_EQ(before.size(), 1);
    mv::TableData rows;
    for (const QString &name : office().columnNames(table))
        rows.columns.append(mv::TableColumn{name, mv::ColumnType::Text});
    rows.rows.append(QVariantList(rows.columns.size()));
    EXPECT_THROW(ReplaceTableRows(QString::fromLatin1(row.file), rows, office()), mv::DbError);
    EXPECT_EQ(dumpTable(office(), table), before);
}

MORVANE_DB_ROWS(TotalsTableImport, kTotalsNames);

// A package's texts enter as typed ones do: a mark and control characters a peer stored
// never reach this database, and line breaks become blanks.
TEST_P(DataTransferTest, ReceivedTextsEnterCleaned)
{
    mv::TableData rows;
    const QStringList names = office().columnNames(mv::periodTable(kJan, QStringLiteral("clda")));
    for (const QString &name : names)
        rows.columns.append(mv::TableColumn{name, mv::ColumnType::Text});
    QVariantList row(names.size());
    row[rows.columnIndex(QStringLiteral("f_clbm"))] = QStringLiteral("\uFEFF0001");
    row[rows.columnIndex(QStringLiteral("f_clmc"))] = QStringLiteral("钢\uFEFF板") + QChar(0) + QChar(0x01) + QChar(0x9F)
                                                      + QStringLiteral("\r\n厚\U0001F600");
    row[rows.columnIndex(QStringLiteral("f_jb"))] = qint64(1);
    rows.rows.append(row);
    ASSERT_TRUE(mv::saveTableFile(rows, path(QStringLiteral("received"))));
    ImportTransferTable(QStringLiteral("tb200501_clda"), path(QStringLiteral("received")), office());
    EXPECT_EQ(office()
                  .scalar(QStringLiteral("select f_clmc from ") + mv::periodTable(kJan, QStringLiteral("clda"))
                              + QStringLiteral(" where f_clbm = ?"),
                          {QStringLiteral("0001")})
                  .toString(),
              QStringLiteral("钢板 厚\U0001F600"));
}

MORVANE_DB_SUITE(DataTransferTest);
MORVANE_DB_ROWS(DamagedPackages, kDamages);

// A SQLite branch sending up to a PostgreSQL head office.
class CrossKindTransferTest : public mvtest::DatabaseTest {};

TEST_P(CrossKindTransferTest, SqliteBranchToPostgresHeadOffice)
{
    createExchangeTables(conn());
    SideDatabase branch(mv::DbKind::Sqlite, path(QStringLiteral("branch")), QStringLiteral("branch"));
    ASSERT_TRUE(branch.ok()) << branch.error().toStdString();
    createExchangeTables(branch.conn());
    roundTrip(branch.conn(), conn(), workDir());
}

INSTANTIATE_TEST_SUITE_P(Postgres, CrossKindTransferTest, ::testing::Values(mv::DbKind::Postgres));

} // namespace
