// The deletes of the store-room, material-clerk and position archives refuse a code with
// business themselves, whatever window (or none) calls them: the row of a used code stays, an
// unused one goes.
#include "FlatTestSupport.h"

#include "fun_FlatArchiveService.h"

#include <functional>

using flattest::FlatDbTest;

namespace {

// Runs one parameterized test over a table of cases, each pairing an archive with the stock rows
// that put the code 0001 to use. The test inserts the archive's row, lets the case write its stock
// rows, then calls the service's delete and checks the result, the message and what is left in the
// table. archiveOf hides the differences between the archives behind SQL texts and bound service
// calls, so the test body has no branch per archive. The expected refusal text steers every check:
// empty means the row must be gone.
class FlatDeleteService : public FlatDbTest {
public:
    // The fixture's helpers for the table's rows.
    void total(bool batch) { FlatDbTest::total(QStringLiteral("0001"), QString(), QStringLiteral("001"), batch); }
    // Stock of the position 0001 in the store room.
    void positionTotal(const QString &store, bool batch) { FlatDbTest::total(store, QStringLiteral("0001"), QStringLiteral("001"), batch); }
    // The clerk's code goes on the line first; the 1 is the type's number, which no expected
    // message here mentions.
    void inStore() { inStoreLine(QStringLiteral("0001"), 1); }
    void outStore() { outStoreLine(QStringLiteral("0001"), 1); }
};

enum TArchive { StoreRooms, Clerks, Positions };

struct DeleteCase {
    const char *name;
    TArchive archive;
    std::function<void(FlatDeleteService &)> business; // what names the code 0001 (none: unused)
    // Compared whole, code included, so a change to the service's wording has to be made here too.
    const char *refusal;                               // the message; empty when the delete goes
};

// The other-store-room case books position 0001 under store 0002 while the delete names store
// 0001, so it must succeed: a position counts as used only within its own store room.
const DeleteCase kCases[] = {
    {"store room in the totals by material", StoreRooms, [](FlatDeleteService &t) { t.total(false); },
     "仓库编码：0001已经发生业务，不能删除！"},
    {"store room in the totals by batch", StoreRooms, [](FlatDeleteService &t) { t.total(true); },
     "仓库编码：0001已经发生业务，不能删除！"},
    {"store room without business", StoreRooms, nullptr, ""},
    {"clerk on an in-store line", Clerks, [](FlatDeleteService &t) { t.inStore(); }, "货物员编码：0001已经发生业务，不能删除！"},
    {"clerk on an out-store line", Clerks, [](FlatDeleteService &t) { t.outStore(); }, "货物员编码：0001已经发生业务，不能删除！"},
    {"clerk without business", Clerks, nullptr, ""},
    {"position in the totals by material", Positions, [](FlatDeleteService &t) { t.positionTotal(QStringLiteral("0001"), false); },
     "仓位名称：0001已经发生业务，不能删除！"},
    {"position in the totals by batch", Positions, [](FlatDeleteService &t) { t.positionTotal(QStringLiteral("0001"), true); },
     "仓位名称：0001已经发生业务，不能删除！"},
    {"position of that name in another store room in the totals", Positions,
     [](FlatDeleteService &t) { t.positionTotal(QStringLiteral("0002"), false); }, ""},
    {"position without business", Positions, nullptr, ""},
};

// The archive's row of the code 0001 ("count:code"), its delete and the refusal of a change.
struct ArchiveUnderTest {
    const char *insert;
    // Gives one text, "1:0001" or "0:"; without the coalesce, min over no rows is null and would
    // turn the whole concatenation null.
    const char *count;
    // Period and, for positions, store room are already bound, so the caller passes just the code.
    std::function<TServiceResult(const QString &)> remove;
    std::function<QString(const QString &, int)> refusal;
};

ArchiveUnderTest archiveOf(TArchive archive)
{
    // Must match the 202301 in the table names below. The lambdas capture it by value because they
    // outlive this function.
    const QString period = QStringLiteral("202301");
    switch (archive) {
    case Clerks:
        return {"insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0001','张三','')",
                "select count(*)||':'||coalesce(min(f_clybm),'') from tb202301_clyda where f_clybm='0001'",
                [period](const QString &code) { return MaterialManService::Delete(MainConnection(), period, code); },
                [period](const QString &code, int mode) { return MaterialManService::InUseRefusal(MainConnection(), period, code, mode); }};
    case Positions: {
        const QString store = QStringLiteral("0001");
        return {"insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0001','0001','')",
                "select count(*)||':'||coalesce(min(f_cwbm),'') from tb202301_cwda where f_cwbm='0001'",
                [period, store](const QString &code) { return StoreRoomPositionService::Delete(MainConnection(), period, store, code); },
                [period, store](const QString &code, int mode) {
                    return StoreRoomPositionService::InUseRefusal(MainConnection(), period, store, code, mode);
                }};
    }
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case StoreRooms: break;
    }
    return {"insert into tb202301_ckda(f_ckbm,f_ckmc) values('0001','原料库')",
            "select count(*)||':'||coalesce(min(f_ckbm),'') from tb202301_ckda where f_ckbm='0001'",
            [period](const QString &code) { return StoreRoomService::Delete(MainConnection(), period, code); },
            [period](const QString &code, int mode) { return StoreRoomService::InUseRefusal(MainConnection(), period, code, mode); }};
}

TEST_P(FlatDeleteService, AUsedCodeStaysAndAnUnusedOneGoes)
{
    const DeleteCase &c = mvtest::currentRow(kCases);
    const QString code = QStringLiteral("0001");
    const ArchiveUnderTest archive = archiveOf(c.archive);
    main().run(QString::fromUtf8(archive.insert));
    // An unused code has an empty function here, and calling that would throw.
    if (c.business)
        c.business(*this);
    const QString refusal = QString::fromUtf8(c.refusal);

    const TServiceResult r = archive.remove(code);
    EXPECT_EQ(r.ok(), refusal.isEmpty());
    EXPECT_EQ(r.message, refusal);
    EXPECT_EQ(text(QString::fromUtf8(archive.count)), refusal.isEmpty() ? QStringLiteral("0:") : QStringLiteral("1:0001"));
    // A change of the code is refused by the same rule, in its own words.
    const QString change = archive.refusal(code, 1);
    // Replaces on a copy, since refusal is const: "0001已经发生业务，不能删除！" becomes "0001已经发生业务，不能修改！".
    // For an unused code the answer must be empty, even though its row is already deleted by now.
    EXPECT_EQ(change, refusal.isEmpty() ? QString() : QString(refusal).replace(QStringLiteral("删除"), QStringLiteral("修改")));
}

MORVANE_DB_ROWS(FlatDeleteService, kCases);

} // namespace
