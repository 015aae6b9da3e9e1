// A changed code of a store room, a material clerk or a position: the row under the new code
// and the old row's delete are one unit of work, both or neither, told in words that name the
// change; a code another desktop stored meanwhile, added or changed to, is refused and its row
// left as that desktop wrote it.
#include "FlatTestSupport.h"

#include "Database.h"
#include "DesktopSupport.h"
#include "cls_DataSet.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MaterialManArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"
#include "frm_StoreRoomArchives.h"
#include "frm_StoreRoomPositionArchives.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_FlatArchiveService.h"
#include "fun_WindowOpeners.h"
#include "MDIArchivesForm.h"

#include <QLineEdit>
#include <QTest>

using flattest::FlatDbTest;

namespace {

enum TCodedArchive { StoreRoomCodes, ClerkCodes, PositionNames };

// Where an archive keeps its rows: the table, the code and the name column (a position's
// remark stands for its name), and the rows of the store room 0001 for positions.
struct TArchiveTable {
    const char *table;
    const char *code;
    const char *name;
    const char *where;
    const char *label;
};

TArchiveTable archiveTable(TCodedArchive archive)
{
    switch (archive) {
    case StoreRoomCodes: return {"tb202301_ckda", "f_ckbm", "f_ckmc", "", "仓库编码："};
    case ClerkCodes: return {"tb202301_clyda", "f_clybm", "f_clymc", "", "货物员编码："};
    case PositionNames: break;
    }
    return {"tb202301_cwda", "f_cwbm", "f_bz", " where f_ckbm='0001'", "仓位名称："};
}

class CodeChangeTest : public FlatDbTest {
protected:
    void SetUp() override
    {
        FlatDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0001','张三','')"));
        main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0001','A-01','东墙')"));
    }
    // The archive's rows as "code:name", in code order.
    QStringList stored(TCodedArchive archive, mv::Connection *on = nullptr)
    {
        const TArchiveTable t = archiveTable(archive);
        TDataSet q(on ? on : &main());
        q.open(
            QStringLiteral("select %1,%2 from %3%4 order by %1")
                .arg(QString::fromLatin1(t.code), QString::fromLatin1(t.name), QString::fromLatin1(t.table), QString::fromLatin1(t.where)));
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(0) + QLatin1Char(':') + q.text(1);
        return out;
    }
    // The archive's row saved through its service as how says, on the connection.
    static TServiceResult save(mv::Connection &conn, TCodedArchive archive, const QString &code, const QString &name,
                               const TFlatRowSave &how)
    {
        const QString period = QStringLiteral("202301");
        switch (archive) {
        case StoreRoomCodes: return StoreRoomService::Save(conn, period, code, name, QString(), QString(), QString(), how);
        case ClerkCodes: return MaterialManService::Save(conn, period, code, name, QString(), how);
        case PositionNames: break;
        }
        return StoreRoomPositionService::Save(conn, period, QStringLiteral("0001"), code, name, how);
    }
    // The database refuses the insert of the code (insert) or the delete of its row, as a
    // constraint, a lock or a server that goes away would.
    void refuse(TCodedArchive archive, const char *what, const QString &code)
    {
        const TArchiveTable t = archiveTable(archive);
        const bool insert = QByteArray(what) == "insert";
        const QString row = insert ? QStringLiteral("new") : QStringLiteral("old");
        const QString test = row + QLatin1Char('.') + QString::fromLatin1(t.code) + QStringLiteral("=''") + code + QStringLiteral("''");
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("create trigger refuse_%1 before %1 on %2 when %3 begin select raise(abort, 'refused'); end")
                           .arg(QString::fromLatin1(what), QString::fromLatin1(t.table),
                                QString(test).replace(QStringLiteral("''"), QStringLiteral("'"))));
            return;
        }
        main().run(QStringLiteral("create function refuse_%1() returns trigger language plpgsql as "
                                  "'begin if %2 then raise exception ''refused''; end if; return %3; end'")
                       .arg(QString::fromLatin1(what), test, row));
        main().run(QStringLiteral("create trigger refuse_%1 before %1 on %2 for each row execute function refuse_%1()")
                       .arg(QString::fromLatin1(what), QString::fromLatin1(t.table)));
    }
    void dropRefusal(const char *what, TCodedArchive archive)
    {
        const QString name = QStringLiteral("refuse_") + QString::fromLatin1(what);
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("drop trigger ") + name);
            return;
        }
        main().run(QStringLiteral("drop trigger ") + name + QStringLiteral(" on ") + QString::fromLatin1(archiveTable(archive).table));
    }
    // The archive's old code, the new one its change takes, and the name of the stored row.
    static QString oldCode(TCodedArchive a) { return a == PositionNames ? QStringLiteral("A-01") : QStringLiteral("0001"); }
    static QString newCode(TCodedArchive a) { return a == PositionNames ? QStringLiteral("A-07") : QStringLiteral("0007"); }
    static QString storedName(TCodedArchive a)
    {
        return a == StoreRoomCodes ? QStringLiteral("原料库") : a == ClerkCodes ? QStringLiteral("张三") : QStringLiteral("东墙");
    }
    static QString label(TCodedArchive a) { return QString::fromUtf8(archiveTable(a).label); }
    static QString duplicate(TCodedArchive a, const QString &code)
    {
        return a == StoreRoomCodes ? StoreRoomService::DuplicateRefusal(code)
               : a == ClerkCodes   ? MaterialManService::DuplicateRefusal(code)
                                   : StoreRoomPositionService::DuplicateRefusal(code);
    }
};

// ---------------------------------------------------------------------------------------
// The service: a change of code whole or not at all

struct ChangeCase {
    const char *name;
    TCodedArchive archive;
    const char *refused; // "insert" or "delete": the database refuses that statement; "" none
    bool newCodeStored;  // another desktop stored the new code meanwhile
    bool oldCodeUsed;    // the old code has business in the period
    TServiceResult::Status status;
};

const ChangeCase kChangeCases[] = {
    {"store_room_moves", StoreRoomCodes, "", false, false, TServiceResult::Done},
    {"store_room_insert_refused", StoreRoomCodes, "insert", false, false, TServiceResult::Failed},
    {"store_room_delete_refused", StoreRoomCodes, "delete", false, false, TServiceResult::Failed},
    {"store_room_new_code_stored_meanwhile", StoreRoomCodes, "", true, false, TServiceResult::Refused},
    {"store_room_old_code_used_meanwhile", StoreRoomCodes, "", false, true, TServiceResult::Refused},
    {"clerk_moves", ClerkCodes, "", false, false, TServiceResult::Done},
    {"clerk_insert_refused", ClerkCodes, "insert", false, false, TServiceResult::Failed},
    {"clerk_delete_refused", ClerkCodes, "delete", false, false, TServiceResult::Failed},
    {"clerk_new_code_stored_meanwhile", ClerkCodes, "", true, false, TServiceResult::Refused},
    {"clerk_old_code_used_meanwhile", ClerkCodes, "", false, true, TServiceResult::Refused},
    {"position_moves", PositionNames, "", false, false, TServiceResult::Done},
    {"position_insert_refused", PositionNames, "insert", false, false, TServiceResult::Failed},
    {"position_delete_refused", PositionNames, "delete", false, false, TServiceResult::Failed},
    {"position_new_name_stored_meanwhile", PositionNames, "", true, false, TServiceResult::Refused},
    {"position_old_name_used_meanwhile", PositionNames, "", false, true, TServiceResult::Refused},
};

class CodeChangeService : public CodeChangeTest {};

TEST_P(CodeChangeService, MovesTheRowWholeOrNotAtAll)
{
    const ChangeCase &c = mvtest::currentRow(kChangeCases);
    const TCodedArchive a = c.archive;
    const QString from = oldCode(a);
    const QString to = newCode(a);
    if (c.newCodeStored) {
        ASSERT_TRUE(save(main(), a, to, QStringLiteral("他人"), {true, QString()}).ok());
    }
    if (c.oldCodeUsed) {
        if (a == ClerkCodes)
            inStoreLine(from, 0);
        else
            total(QStringLiteral("0001"), a == PositionNames ? from : QString(), QStringLiteral("001"));
    }
    if (*c.refused)
        refuse(a, c.refused, *c.refused == 'i' ? to : from);
    const QStringList before = stored(a);

    const TServiceResult r = save(main(), a, to, QStringLiteral("改"), {true, from});
    EXPECT_EQ(r.status, c.status) << r.message.toStdString();
    if (c.status == TServiceResult::Done) {
        EXPECT_EQ(stored(a), QStringList{to + QStringLiteral(":改")});
        return;
    }
    EXPECT_EQ(stored(a), before) << "nothing of the change is kept";
    EXPECT_TRUE(stored(a).contains(from + QLatin1Char(':') + storedName(a)));
    const QString expected = c.newCodeStored ? duplicate(a, to)
                             : c.oldCodeUsed
                                 ? CodeInUseMessage(label(a), from, 1)
                                 : ChangeFailedPrefix(label(a), from, to) + QStringLiteral("数据库执行出错（详细原因已记入日志）！");
    EXPECT_EQ(r.message, expected);
}

MORVANE_DB_ROWS(CodeChangeService, kChangeCases);

// A row another desktop changed the code of meanwhile is not written back under its old code,
// neither as it was edited nor under a code of its own.
struct StaleCase {
    const char *name;
    TCodedArchive archive;
    bool changing; // the stale row's code is changed too, else only its name
};

const StaleCase kStaleCases[] = {
    {"store_room_edited", StoreRoomCodes, false}, {"store_room_code_changed", StoreRoomCodes, true},
    {"clerk_edited", ClerkCodes, false},          {"clerk_code_changed", ClerkCodes, true},
    {"position_edited", PositionNames, false},    {"position_name_changed", PositionNames, true},
};

class StaleRowService : public CodeChangeTest {};

TEST_P(StaleRowService, ARowAnotherDesktopChangedIsNotWrittenAgain)
{
    const StaleCase &c = mvtest::currentRow(kStaleCases);
    const TCodedArchive a = c.archive;
    const QString from = oldCode(a);
    ASSERT_TRUE(save(main(), a, newCode(a), QStringLiteral("他人"), {true, from}).ok());
    const QStringList before = stored(a);

    const QString other = a == PositionNames ? QStringLiteral("A-09") : QStringLiteral("0009");
    const TServiceResult r = c.changing ? save(main(), a, other, QStringLiteral("改"), {true, from})
                                        : save(main(), a, from, QStringLiteral("改"), {});
    EXPECT_EQ(r.status, TServiceResult::Refused) << r.message.toStdString();
    EXPECT_EQ(r.message, StaleRowRefusal(label(a), from));
    EXPECT_EQ(stored(a), before) << "the other desktop's row stands alone";
}

MORVANE_DB_ROWS(StaleRowService, kStaleCases);

// ---------------------------------------------------------------------------------------
// Failures of the database itself: a file that cannot be written, the server gone. A full disk
// is left out: a change of one code fits in the pages the file has.

const mvtest::TFailureRow kFileRows[] = {mvtest::kFileFailureRows[0], mvtest::kFileFailureRows[2]};

class CodeChangeFailures : public CodeChangeTest {};

TEST_P(CodeChangeFailures, KeepTheOldRowAndNameTheChange)
{
    const mvtest::TFailureRow &f = failureRow();
    for (TCodedArchive a : {StoreRoomCodes, ClerkCodes, PositionNames}) {
        SCOPED_TRACE(int(a));
        const QStringList before = stored(a);
        // A desktop of its own each time: a server connection lost is not opened again at once.
        auto desk = openSecond(QStringLiteral("desk"));
        makeFailure(*desk, f);
        const TServiceResult r = save(*desk, a, newCode(a), QStringLiteral("改"), {true, oldCode(a)});
        undoFailure(*desk);
        EXPECT_EQ(r.status, TServiceResult::Failed);
        EXPECT_TRUE(r.message.startsWith(ChangeFailedPrefix(label(a), oldCode(a), newCode(a)))) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(mv::failureMessage(f.failure))) << r.message.toStdString();
        EXPECT_EQ(stored(a), before);
    }
}

MORVANE_DB_ROWS_BY_KIND(CodeChangeFailures, kFileRows, mvtest::kServerFailureRows);

// ---------------------------------------------------------------------------------------
// Two desktops adding one code

class TwoDesktops : public CodeChangeTest {};

TEST_P(TwoDesktops, TheSecondToAddACodeIsRefusedAndTheFirstKept)
{
    auto other = openSecond(QStringLiteral("other"));
    for (TCodedArchive a : {StoreRoomCodes, ClerkCodes, PositionNames}) {
        SCOPED_TRACE(int(a));
        // Both listed the archive without the code and add it; the other desktop is first.
        const QString code = newCode(a);
        const TServiceResult first = save(*other, a, code, QStringLiteral("先"), {true, QString()});
        ASSERT_TRUE(first.ok()) << first.message.toStdString();
        EXPECT_EQ(first.saved, 1);
        const TServiceResult second = save(main(), a, code, QStringLiteral("后"), {true, QString()});
        EXPECT_EQ(second.status, TServiceResult::Refused);
        EXPECT_EQ(second.message, duplicate(a, code));
        // A change of code onto it is refused as well, and the changed row stays.
        const QString changed = a == PositionNames ? QStringLiteral("A-08") : QStringLiteral("0008");
        ASSERT_TRUE(save(*other, a, changed, QStringLiteral("先"), {true, QString()}).ok());
        EXPECT_EQ(save(main(), a, changed, QStringLiteral("后"), {true, oldCode(a)}).message, duplicate(a, changed));
        EXPECT_EQ(stored(a, other.get()), (QStringList{oldCode(a) + QLatin1Char(':') + storedName(a), code + QStringLiteral(":先"),
                                                       changed + QStringLiteral(":先")}));
        // A row the desktop stored itself is updated under its code, as before.
        EXPECT_EQ(save(*other, a, code, QStringLiteral("再"), {}).saved, 2);
    }
}

// On the server two desktops can claim a code at the same moment: neither sees the other's
// uncommitted row, and the key holds the later insert until the first commits, then refuses it.
// The later desktop hears that the code exists, as it would a moment later.
TEST_P(TwoDesktops, AtTheSameMomentTheKeyRefusesTheLaterOne)
{
    if (kind() == mv::DbKind::Sqlite)
        GTEST_SKIP() << "the file database lets one writer in at a time, after the other's commit";
    const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    apptest::HoldingDesktop first(databaseName(), self, [](mv::Connection &conn) {
        conn.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values('0007','先','','','')"));
    });
    const TServiceResult later = save(main(), StoreRoomCodes, QStringLiteral("0007"), QStringLiteral("后"), {true, QString()});
    EXPECT_EQ(first.finish(), QString());
    EXPECT_EQ(later.status, TServiceResult::Refused) << later.message.toStdString();
    EXPECT_EQ(later.message, StoreRoomService::DuplicateRefusal(QStringLiteral("0007")));
    EXPECT_EQ(stored(StoreRoomCodes), (QStringList{QStringLiteral("0001:原料库"), QStringLiteral("0007:先")}));
}

MORVANE_DB_SUITE(TwoDesktops);

// ---------------------------------------------------------------------------------------
// The windows, opened as their menu commands open them and driven by keys alone

struct WindowCase {
    const char *name;
    TCodedArchive archive;
    const char *opener;
    const char *right;
    const char *typed; // the new code as typed over the selected old one
    const char *question;
};

const WindowCase kWindowCases[] = {
    {"store_rooms", StoreRoomCodes, "OpenStoreRoomArchivesForm", "0504", "7", "是否覆盖仓库编码：0001?"},
    {"clerks", ClerkCodes, "OpenMaterialManArchivesForm", "0506", "7", "是否覆盖货物员编码：0001?"},
    {"positions", PositionNames, "OpenStoreRoomPositionForm", "0505", "A-07", "是否覆盖仓位名称：A-01？"},
};

class CodeChangeWindows : public CodeChangeTest {
protected:
    TFlatArchiveForm *openByMenu(const WindowCase &c)
    {
        RegisterArchiveWindows();
        const WindowOpener opener = FindWindowOpener(QString::fromLatin1(c.opener));
        if (!opener)
            return nullptr;
        opener(QString::fromLatin1(c.right));
        switch (c.archive) {
        case StoreRoomCodes: return frmStoreRoomArchives;
        case ClerkCodes: return frmMaterialManArchives;
        case PositionNames: break;
        }
        return frmStoreRoomPositionArchives;
    }
};

TEST_P(CodeChangeWindows, ACodeChangeTheDatabaseRefusesKeepsTheRowAndSaysSo)
{
    const WindowCase &c = mvtest::currentRow(kWindowCases);
    const TCodedArchive a = c.archive;
    refuse(a, "insert", newCode(a));
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Editor->selectedText(), oldCode(a));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        QTest::keyClicks(f->Editor, QString::fromLatin1(c.typed));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        EXPECT_EQ(script.texts(),
                  (QStringList{QString::fromUtf8(c.question), ChangeFailedPrefix(label(a), oldCode(a), newCode(a))
                                                                  + QStringLiteral("数据库执行出错（详细原因已记入日志）！")}));
    }
    EXPECT_EQ(stored(a), QStringList{oldCode(a) + QLatin1Char(':') + storedName(a)});
    EXPECT_EQ(f->Cell(0, 0), oldCode(a));
    EXPECT_EQ(f->Editor->text(), oldCode(a));
    EXPECT_EQ(f->CurCol, 0) << "the cell is not left";

    // Once the database takes it, the same keys move the row, named by its old code again.
    dropRefusal("insert", a);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        QTest::keyClick(f->Editor, Qt::Key_Home);
        QTest::keyClick(f->Editor, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(f->Editor, QString::fromLatin1(c.typed));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.question)});
    }
    EXPECT_EQ(stored(a), QStringList{newCode(a) + QLatin1Char(':') + storedName(a)});
    close(f);
}

MORVANE_DB_ROWS(CodeChangeWindows, kWindowCases);

// A code change in a window whose database fails meanwhile: a file that cannot be written
// refuses the save after the question; a server gone refuses it before the question, as the
// old code's business can no longer be read. Either way the message names the change before
// the database layer's words, and the row shows what is stored.
struct FailingWindowCase {
    const char *name;
    const char *opener;
    const char *right;
    const char *label;
    const char *oldCode;
    const char *typed;   // typed over the selected old code
    const char *newCode; // as the window shows it
    const char *stored;  // reads the stored name of the old code
    const char *name0;   // that name, shown beside the old code
    TFlatArchiveForm *(*opened)();
};

const FailingWindowCase kFailingWindowCases[] = {
    {"store_rooms", "OpenStoreRoomArchivesForm", "0504", "仓库编码：", "0001", "7", "0007",
     "select f_ckmc from tb202301_ckda where f_ckbm='0001'", "原料库",
     [] { return static_cast<TFlatArchiveForm *>(frmStoreRoomArchives); }},
    {"clerks", "OpenMaterialManArchivesForm", "0506", "货物员编码：", "0001", "7", "0007",
     "select f_clymc from tb202301_clyda where f_clybm='0001'", "张三",
     [] { return static_cast<TFlatArchiveForm *>(frmMaterialManArchives); }},
    {"positions", "OpenStoreRoomPositionForm", "0505", "仓位名称：", "A-01", "A-07", "A-07",
     "select f_bz from tb202301_cwda where f_ckbm='0001' and f_cwbm='A-01'", "东墙",
     [] { return static_cast<TFlatArchiveForm *>(frmStoreRoomPositionArchives); }},
    {"in_store_types", "OpenInStoreRoomStyleForm", "0507", "入库类型编码：", "0000", "7", "0007",
     "select f_rklxmc from tb202301_rklxda where f_rklxbm=0", "购进",
     [] { return static_cast<TFlatArchiveForm *>(frmInStoreRoomStyleArchives); }},
    {"out_store_types", "OpenOutStoreRoomStyleForm", "0508", "出库类型编码：", "0000", "7", "0007",
     "select f_cklxmc from tb202301_cklxda where f_cklxbm=0", "领料",
     [] { return static_cast<TFlatArchiveForm *>(frmOutStoreRoomStyleArchives); }},
};

class CodeChangeFailingWindows : public CodeChangeTest {
protected:
    void TearDown() override
    {
        if (m_opened)
            close(m_opened);
        CodeChangeTest::TearDown();
    }
    QPointer<TFlatArchiveForm> m_opened;
};

TEST_P(CodeChangeFailingWindows, NameTheChangeAndShowTheStoredRow)
{
    const FailingWindowCase &c = mvtest::currentRow(kFailingWindowCases);
    RegisterArchiveWindows();
    const WindowOpener opener = FindWindowOpener(QString::fromLatin1(c.opener));
    ASSERT_TRUE(opener);
    opener(QString::fromLatin1(c.right));
    TFlatArchiveForm *f = m_opened = c.opened();
    ASSERT_TRUE(f);
    const QString oldCode = QString::fromUtf8(c.oldCode);
    ASSERT_EQ(f->Editor->selectedText(), oldCode);
    const mv::DbFailure failure = kind() == mv::DbKind::Sqlite ? mv::DbFailure::ReadOnly : mv::DbFailure::ConnectionLost;
    makeFailure(main(), failure);
    QStringList texts;
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        QTest::keyClicks(f->Editor, QString::fromUtf8(c.typed));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        texts = script.texts();
    }
    undoFailure(main());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(),
              ChangeFailedPrefix(QString::fromUtf8(c.label), oldCode, QString::fromUtf8(c.newCode)) + mv::failureMessage(failure));
    EXPECT_EQ(f->Cell(0, 0), oldCode);
    EXPECT_EQ(f->Cell(1, 0), QString::fromUtf8(c.name0));
    EXPECT_EQ(f->Editor->text(), oldCode);
    EXPECT_EQ(f->CurCol, 0) << "the cell is not left";
    auto desk = openSecond(QStringLiteral("desk"));
    EXPECT_EQ(desk->scalar(QString::fromUtf8(c.stored)).toString(), QString::fromUtf8(c.name0)) << "the old row stays";
}

// The name of a stored row typed over, its save refused by the failing database: the cell
// shows the stored name again.
TEST_P(CodeChangeFailingWindows, ANameNotSavedShowsTheStoredOneAgain)
{
    const FailingWindowCase &c = mvtest::currentRow(kFailingWindowCases);
    RegisterArchiveWindows();
    const WindowOpener opener = FindWindowOpener(QString::fromLatin1(c.opener));
    ASSERT_TRUE(opener);
    opener(QString::fromLatin1(c.right));
    TFlatArchiveForm *f = m_opened = c.opened();
    ASSERT_TRUE(f);
    QTest::keyClick(f->Editor, Qt::Key_Right);
    QTest::keyClick(f->Editor, Qt::Key_Right);
    ASSERT_EQ(f->CurCol, 1);
    ASSERT_EQ(f->Editor->selectedText(), QString::fromUtf8(c.name0));
    const mv::DbFailure failure = kind() == mv::DbKind::Sqlite ? mv::DbFailure::ReadOnly : mv::DbFailure::ConnectionLost;
    makeFailure(main(), failure);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::keyClicks(f->Editor, QStringLiteral("Xyz"));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        EXPECT_EQ(script.count(), 1) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    undoFailure(main());
    EXPECT_EQ(f->Cell(1, 0), QString::fromUtf8(c.name0));
    EXPECT_EQ(f->Editor->text(), QString::fromUtf8(c.name0));
    auto desk = openSecond(QStringLiteral("desk"));
    EXPECT_EQ(desk->scalar(QString::fromUtf8(c.stored)).toString(), QString::fromUtf8(c.name0));
}

MORVANE_DB_ROWS(CodeChangeFailingWindows, kFailingWindowCases);

// The store-room window adds a code another desktop stored after the window proposed it: the
// save is refused, the other store room stays, and the row waits for a code of its own.
TEST_P(TwoDesktops, AWindowAddingACodeAnotherDesktopStoredIsRefused)
{
    RegisterArchiveWindows();
    OpenStoreRoomArchivesForm(QStringLiteral("0504"));
    TFlatArchiveForm *f = frmStoreRoomArchives;
    ASSERT_TRUE(f);
    QTest::keyClick(f->Editor, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(f->Cell(0, 1), QStringLiteral("0002"));
    auto other = openSecond(QStringLiteral("other"));
    other->run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('0002','他人库')"));
    QTest::keyClick(f->Editor, Qt::Key_Return);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        QTest::keyClicks(f->Editor, QStringLiteral("B2"));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓库编码：0002已经存在，请检查！")});
    }
    EXPECT_EQ(stored(StoreRoomCodes), (QStringList{QStringLiteral("0001:原料库"), QStringLiteral("0002:他人库")}));
    EXPECT_EQ(f->Cell(1, 1), QStringLiteral("B2")) << "what was typed is kept";
    EXPECT_EQ(f->CurCol, 1);
    // Another code for the row: it is added, the other desktop's store room untouched.
    QTest::keyClick(f->Editor, Qt::Key_Home);
    QTest::keyClick(f->Editor, Qt::Key_Left);
    ASSERT_EQ(f->CurCol, 0);
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        QTest::keyClicks(f->Editor, QStringLiteral("3"));
        QTest::keyClick(f->Editor, Qt::Key_Return);
    }
    EXPECT_EQ(stored(StoreRoomCodes),
              (QStringList{QStringLiteral("0001:原料库"), QStringLiteral("0002:他人库"), QStringLiteral("0003:B2")}));
    close(f);
}

} // namespace
