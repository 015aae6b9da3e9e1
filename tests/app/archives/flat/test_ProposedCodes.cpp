// A code typed over the one 增加 proposes, then Return and the name typed on at once: the
// question about the proposed code comes up, and the name typed while it is up is kept for the
// name cell, where it goes once the question is answered, whatever the answer: 是 stores the row
// under the typed code, 否 under the proposed one. 增加 proposes a row again once the proposed
// one is saved, under whatever code, and a row whose save the close finds refused keeps the
// window open. Every archive window that proposes a code and asks it alike.
#include "FlatTestSupport.h"

#include "Database.h"
#include "HeldKey.h"
#include "KeyBurst.h"
#include "KeysAhead.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MaterialManArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"
#include "frm_StoreRoomArchives.h"
#include "fun_WindowOpeners.h"
#include "MDIArchivesForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using flattest::FlatDbTest;

namespace {

const QEvent::Type kTypedKey = QEvent::Type(QEvent::registerEventType());

// Keys typed a few milliseconds apart, all of them in before the program handles any: each
// goes, at its turn, to the window the window system takes for focused, through the program's
// watch of its keys (mv::OfferKeyAhead), else by Qt's own way in. The dialogs are answered
// through the seam meanwhile.
class TTypedKeys : public QObject {
public:
    explicit TTypedKeys(const QString &text)
    {
        for (const QChar c : text) {
            mv::HeldKey press;
            if (c == QLatin1Char('\n')) {
                press.key = Qt::Key_Return;
                press.text = QStringLiteral("\r");
            } else if (c == QLatin1Char('\x09')) {
                press.key = Qt::Key_I;
                press.modifiers = Qt::ControlModifier;
                press.text = QString(c);
            } else {
                press.key = int(c.toUpper().unicode());
                press.text = QString(c);
            }
            mv::HeldKey release = press;
            release.type = QEvent::KeyRelease;
            for (const mv::HeldKey &k : {press, release}) {
                m_keys.append(k);
                QCoreApplication::postEvent(this, new QEvent(kTypedKey));
            }
        }
    }
    // Runs the loop until every key is in and none waits to go on.
    void typeIn()
    {
        for (int guard = 0; guard < 100000 && (pending() > 0 || mv::KeysAheadWaiting()); ++guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    // The keys not yet handed to the program.
    int pending() const { return int(m_keys.size()); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != kTypedKey)
            return QObject::event(e);
        const mv::HeldKey key = m_keys.takeFirst();
        QWindow *target = QGuiApplication::focusWindow();
        if (!mv::OfferKeyAhead(target, key))
            mv::HandKeyIn(target, key);
        return true;
    }

private:
    QList<mv::HeldKey> m_keys;
};

struct ProposedCase {
    const char *name;
    const char *opener;
    const char *right;
    const char *caption;
    const char *table;
    const char *code;      // the code column; a type's number is an int
    const char *nameCol;   // the name column
    const char *rest;      // the columns after the name, as one text
    const char *insert;    // another desktop's row: code and name
    const char *proposal;  // what 增加 proposes with the fixture's rows
    const char *question;  // the replace question, %1 the code asked about
    const char *duplicate; // the refusal of a code stored already, %1 the code
    TFlatArchiveForm *(*opened)();
};

const ProposedCase kProposedCases[] = {
    {"store_rooms", "OpenStoreRoomArchivesForm", "0504", "仓库档案管理", "tb202301_ckda", "f_ckbm", "f_ckmc",
     "coalesce(f_fzr,'')||coalesce(f_dh,'')||coalesce(f_ip,'')",
     "insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values(?,?,'','','')", "0002", "是否覆盖仓库编码：%1?",
     "仓库编码：%1已经存在，请检查！", [] { return static_cast<TFlatArchiveForm *>(frmStoreRoomArchives); }},
    {"clerks", "OpenMaterialManArchivesForm", "0506", "业务员档案管理", "tb202301_clyda", "f_clybm", "f_clymc", "coalesce(f_bmbm,'')",
     "insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values(?,?,'')", "0002", "是否覆盖货物员编码：%1?", "货物编码：%1已经存在，请检查",
     [] { return static_cast<TFlatArchiveForm *>(frmMaterialManArchives); }},
    {"in_store_types", "OpenInStoreRoomStyleForm", "0507", "入库类型维护", "tb202301_rklxda", "f_rklxbm", "f_rklxmc", "coalesce(f_bz,'')",
     "insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(?,?,'')", "0002", "是否覆盖入库类型编码：%1？",
     "入库类型编码：%1已存在，请检查！", [] { return static_cast<TFlatArchiveForm *>(frmInStoreRoomStyleArchives); }},
    {"out_store_types", "OpenOutStoreRoomStyleForm", "0508", "出库类型维护", "tb202301_cklxda", "f_cklxbm", "f_cklxmc", "coalesce(f_bz,'')",
     "insert into tb202301_cklxda(f_cklxbm,f_cklxmc,f_bz) values(?,?,'')", "0003", "是否覆盖出库类型编码：%1？",
     "出库类型编码：%1已经存在，请检查！", [] { return static_cast<TFlatArchiveForm *>(frmOutStoreRoomStyleArchives); }},
};

class ProposedCodeTypedOver : public FlatDbTest {
protected:
    void SetUp() override
    {
        FlatDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0001','张三','')"));
    }
    void TearDown() override
    {
        if (m_opened)
            close(m_opened);
        FlatDbTest::TearDown();
    }
    // The row's window opened as its menu command opens it, active, its editor on the first
    // code.
    TFlatArchiveForm *openByMenu(const ProposedCase &c)
    {
        RegisterArchiveWindows();
        const WindowOpener opener = FindWindowOpener(QString::fromLatin1(c.opener));
        if (!opener)
            return nullptr;
        opener(QString::fromLatin1(c.right));
        TFlatArchiveForm *f = c.opened();
        m_opened = f;
        if (!f)
            return nullptr;
        QApplication::setActiveWindow(f->window());
        if (!QTest::qWaitForWindowActive(f->window()))
            return nullptr;
        return f;
    }
    // The code as its column holds it: a type's number as a whole number.
    static QVariant codeValue(const ProposedCase &c, const QString &code)
    {
        return QByteArray(c.code).endsWith("lxbm") ? QVariant(code.toInt()) : QVariant(code);
    }
    // Another desktop's row (or the fixture's) under the code.
    void store(const ProposedCase &c, const QString &code, const QString &name)
    {
        main().run(QString::fromLatin1(c.insert), {codeValue(c, code), name});
    }
    // What is stored under the code: its name, or its columns after the name (rest); "-" when
    // no row has the code.
    QString stored(const ProposedCase &c, const QString &code, bool rest = false)
    {
        const QString where = QStringLiteral(" from %1 where %2=?").arg(QLatin1String(c.table), QLatin1String(c.code));
        if (count(QStringLiteral("select count(*)") + where, {codeValue(c, code)}) == 0)
            return QStringLiteral("-");
        return text(QStringLiteral("select ") + QLatin1String(rest ? c.rest : c.nameCol) + where, {codeValue(c, code)});
    }
    static QString question(const ProposedCase &c, const QString &code) { return QString::fromUtf8(c.question).arg(code); }
    static QString proposal(const ProposedCase &c) { return QString::fromLatin1(c.proposal); }

private:
    QPointer<TFlatArchiveForm> m_opened;
};

// 增加 by its key, a code over the proposal, Return, the name and Return, all typed before the
// window handles any; the question is answered through the seam once every key is in, as a
// user answers it after typing on. The texts of the dialogs.
QStringList typeOverAnsweredLate(int answer)
{
    TTypedKeys keys(QStringLiteral("\x09") + QStringLiteral("0012\nRoom9\n"));
    mvtest::DialogScript script;
    script.answerWith([&keys, answer](const mv::DialogRequest &) {
        for (int guard = 0; guard < 100000 && keys.pending() > 0; ++guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return mv::DialogReply{answer, QString()};
    });
    keys.typeIn();
    return script.texts();
}

// 是: the row under the typed code.
TEST_P(ProposedCodeTypedOver, TheNameTypedWhileTheQuestionIsUpIsStored)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);

    EXPECT_EQ(typeOverAnsweredLate(mv::IDYES), QStringList{question(c, proposal(c))});

    EXPECT_EQ(stored(c, QStringLiteral("0012")), QStringLiteral("Room9"));
    const int row = f->LastRow();
    EXPECT_EQ(f->Cell(0, row), QStringLiteral("0012"));
    EXPECT_EQ(f->Cell(1, row), QStringLiteral("Room9"));
    EXPECT_EQ(f->CurCol, 2) << "the name's Return moved on";
}

// 否: the code goes back to the proposal, and the name typed meanwhile still goes into the
// name cell the user was typing into; its Return stores the row under the proposed code.
TEST_P(ProposedCodeTypedOver, TheNameTypedWhileTheQuestionIsUpIsKeptOnNo)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);

    EXPECT_EQ(typeOverAnsweredLate(mv::IDNO), QStringList{question(c, proposal(c))});

    EXPECT_EQ(stored(c, proposal(c)), QStringLiteral("Room9"));
    EXPECT_EQ(stored(c, QStringLiteral("0012")), QStringLiteral("-"));
    const int row = f->LastRow();
    EXPECT_EQ(f->Cell(0, row), proposal(c));
    EXPECT_EQ(f->Cell(1, row), QStringLiteral("Room9"));
    EXPECT_EQ(f->CurCol, 2) << "the name's Return moved on";
}

// The same keys with the question shown as a box on the desktop: the characters typed while
// it is up are kept, a blank among them too, and the Return after them answers it (是, its
// first button); the name goes into its cell, and a last Return saves it.
TEST_P(ProposedCodeTypedOver, TheBoxKeepsTheNameAndTheReturnAnswersIt)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}0012\nRoom 9\n\n")), QStringList()) << "no box left up";

    EXPECT_EQ(stored(c, QStringLiteral("0012")), QStringLiteral("Room 9"));
    EXPECT_EQ(f->Cell(1, f->LastRow()), QStringLiteral("Room 9"));
}

// Codes typed under the proposal (0005 under 0010): once the proposed row is saved, 增加
// proposes a row again, though the code it proposes is the one it proposed before, and the next
// code and name go into that row, not into the saved row's further columns.
TEST_P(ProposedCodeTypedOver, AddProposesAgainOnceTheProposedRowIsSavedUnderAnyCode)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    store(c, QStringLiteral("0009"), QStringLiteral("九"));
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);
    const int rows = f->Grid->RowCount();

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}0005\n\nName5\n{Ctrl+I}0006\n\nName6\n")), QStringList()) << "no box left up";

    EXPECT_EQ(stored(c, QStringLiteral("0005")), QStringLiteral("Name5"));
    EXPECT_EQ(stored(c, QStringLiteral("0005"), true), QString()) << "nothing typed went on into the saved row";
    EXPECT_EQ(stored(c, QStringLiteral("0006")), QStringLiteral("Name6"));
    EXPECT_EQ(stored(c, QStringLiteral("0010")), QStringLiteral("-"));
    EXPECT_EQ(f->Grid->RowCount(), rows + 2);
}

// 增加 while the proposed row waits for its save adds nothing; the keys typed next go into the
// waiting row, not into the row the user had moved to.
TEST_P(ProposedCodeTypedOver, AnAddThatAddsNothingTakesTheKeysToTheWaitingRow)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    store(c, QStringLiteral("0009"), QStringLiteral("九"));
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);
    const int rows = f->Grid->RowCount();

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}{Up}{Ctrl+I}0005\n\nName5\n")), QStringList()) << "no box left up";

    EXPECT_EQ(f->Grid->RowCount(), rows + 1) << "one row proposed";
    EXPECT_EQ(stored(c, QStringLiteral("0009")), QStringLiteral("九")) << "the row moved to is left alone";
    EXPECT_EQ(stored(c, QStringLiteral("0005")), QStringLiteral("Name5"));
}

MORVANE_DB_ROWS(ProposedCodeTypedOver, kProposedCases);

// The box answered 否 by its keys, Escape, or Tab to 否 and a blank (a blank after a key for
// the box is no text): the code goes back to the proposal, the name still goes into its cell,
// and the Return typed after the answer saves the row under the proposed code.
struct NoAnswerCase {
    const char *name;
    int window; // the row of kProposedCases
    const char *keys;
};

const NoAnswerCase kNoAnswerCases[] = {
    {"store_rooms_escape", 0, "\x1b"},          {"clerks_escape", 1, "\x1b"},
    {"in_store_types_escape", 2, "\x1b"},       {"out_store_types_escape", 3, "\x1b"},
    {"store_rooms_tab_and_blank", 0, "{Tab} "},
};

class BoxAnsweredNo : public ProposedCodeTypedOver {};

TEST_P(BoxAnsweredNo, KeepsTheNameForItsCell)
{
    const NoAnswerCase &r = mvtest::currentRow(kNoAnswerCases);
    const ProposedCase &c = kProposedCases[r.window];
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}0012\nRoom 9") + QString::fromLatin1(r.keys) + QStringLiteral("\n")), QStringList())
        << "no box left up";

    EXPECT_EQ(stored(c, proposal(c)), QStringLiteral("Room 9"));
    EXPECT_EQ(stored(c, QStringLiteral("0012")), QStringLiteral("-"));
    EXPECT_EQ(f->Cell(0, f->LastRow()), proposal(c));
    EXPECT_EQ(f->Cell(1, f->LastRow()), QStringLiteral("Room 9"));
}

MORVANE_DB_ROWS(BoxAnsweredNo, kNoAnswerCases);

// A new row whose save the close finds refused (its code stored meanwhile by another desktop,
// or the database failing): the refusal is told, then the close question, and the window stays
// open with the row unless the user agrees to leave it. The row then saves under another code,
// or once the database works again, and the window closes.
enum TCloseRefusal { StoredMeanwhile, DatabaseFails };

struct RefusedCloseCase {
    const char *name;
    int window; // the row of kProposedCases
    TCloseRefusal refusal;
};

const RefusedCloseCase kRefusedCloseCases[] = {
    {"in_store_types_code_stored_meanwhile", 2, StoredMeanwhile},  {"in_store_types_database_fails", 2, DatabaseFails},
    {"out_store_types_code_stored_meanwhile", 3, StoredMeanwhile}, {"out_store_types_database_fails", 3, DatabaseFails},
    {"store_rooms_code_stored_meanwhile", 0, StoredMeanwhile},     {"clerks_database_fails", 1, DatabaseFails},
};

class RefusedRowAtClose : public ProposedCodeTypedOver {};

TEST_P(RefusedRowAtClose, KeepsTheWindowOpenWithTheRow)
{
    const RefusedCloseCase &r = mvtest::currentRow(kRefusedCloseCases);
    const ProposedCase &c = kProposedCases[r.window];
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);
    ASSERT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}\nXyz")), QStringList());
    const int row = f->LastRow();
    ASSERT_EQ(f->Cell(0, row), proposal(c));
    const mv::DbFailure failure = kind() == mv::DbKind::Sqlite ? mv::DbFailure::ReadOnly : mv::DbFailure::ConnectionLost;
    if (r.refusal == StoredMeanwhile)
        store(c, proposal(c), QStringLiteral("他人"));
    else
        makeFailure(main(), failure);

    // Both boxes left up, read and closed as the user who reads them would: the question
    // closed unanswered keeps the window.
    const QStringList texts = mvtest::TypeAhead(QStringLiteral("{Ctrl+W}"));
    if (r.refusal == DatabaseFails)
        undoFailure(main());
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    if (r.refusal == StoredMeanwhile)
        EXPECT_EQ(texts[0], QString::fromUtf8(c.duplicate).arg(proposal(c)));
    else
        EXPECT_TRUE(texts[0].endsWith(mv::failureMessage(failure))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("“%1”中的数据尚未保存，是否确认关闭？").arg(QString::fromUtf8(c.caption)));
    ASSERT_TRUE(c.opened()) << "the window stays";
    EXPECT_EQ(f->Cell(0, row), proposal(c));
    EXPECT_EQ(f->Cell(1, row), QStringLiteral("Xyz"));

    // Another code for the row, or the same once the database works: the close saves it.
    const bool otherCode = r.refusal == StoredMeanwhile;
    EXPECT_EQ(mvtest::TypeAhead(otherCode ? QStringLiteral("{Home}{Left}7\n\n{Ctrl+W}") : QStringLiteral("{Ctrl+W}")), QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.opened()) << "the window closed";
    EXPECT_EQ(stored(c, otherCode ? QStringLiteral("0007") : proposal(c)), QStringLiteral("Xyz"));
    if (otherCode) {
        EXPECT_EQ(stored(c, proposal(c)), QStringLiteral("他人")) << "the other desktop's row stays";
    }
}

MORVANE_DB_ROWS(RefusedRowAtClose, kRefusedCloseCases);

} // namespace
