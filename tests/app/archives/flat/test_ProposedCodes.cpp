// A code typed over the one 增加 proposes, then Return and the name typed on at once: the
// question about the proposed code comes up, and the name typed while it is up is kept for the
// name cell, where it goes once the question is answered; the row is stored under the typed
// code with the typed name. Every archive window that proposes a code and asks it alike.
#include "FlatTestSupport.h"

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
    const char *question; // about the proposed code
    const char *stored;   // reads the name stored under the typed code 0012
    TFlatArchiveForm *(*opened)();
};

const ProposedCase kProposedCases[] = {
    {"store_rooms", "OpenStoreRoomArchivesForm", "0504", "是否覆盖仓库编码：0002?", "select f_ckmc from tb202301_ckda where f_ckbm='0012'",
     [] { return static_cast<TFlatArchiveForm *>(frmStoreRoomArchives); }},
    {"clerks", "OpenMaterialManArchivesForm", "0506", "是否覆盖货物员编码：0002?",
     "select f_clymc from tb202301_clyda where f_clybm='0012'", [] { return static_cast<TFlatArchiveForm *>(frmMaterialManArchives); }},
    {"in_store_types", "OpenInStoreRoomStyleForm", "0507", "是否覆盖入库类型编码：0002？",
     "select f_rklxmc from tb202301_rklxda where f_rklxbm=12", [] { return static_cast<TFlatArchiveForm *>(frmInStoreRoomStyleArchives); }},
    {"out_store_types", "OpenOutStoreRoomStyleForm", "0508", "是否覆盖出库类型编码：0003？",
     "select f_cklxmc from tb202301_cklxda where f_cklxbm=12",
     [] { return static_cast<TFlatArchiveForm *>(frmOutStoreRoomStyleArchives); }},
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

private:
    QPointer<TFlatArchiveForm> m_opened;
};

// 增加 by its key, a code over the proposal, Return, the name and Return, all typed before the
// window handles any; the question is answered 是 through the seam once every key is in, as a
// user answers it after typing on.
TEST_P(ProposedCodeTypedOver, TheNameTypedWhileTheQuestionIsUpIsStored)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);
    TTypedKeys keys(QStringLiteral("\x09") + QStringLiteral("0012\nRoom9\n"));
    mvtest::DialogScript script;
    script.answerWith([&keys](const mv::DialogRequest &) {
        for (int guard = 0; guard < 100000 && keys.pending() > 0; ++guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return mv::DialogReply{mv::IDYES, QString()};
    });
    keys.typeIn();

    EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.question)});
    EXPECT_EQ(text(QString::fromUtf8(c.stored)), QStringLiteral("Room9"));
    const int row = f->LastRow();
    EXPECT_EQ(f->Cell(0, row), QStringLiteral("0012"));
    EXPECT_EQ(f->Cell(1, row), QStringLiteral("Room9"));
    EXPECT_EQ(f->CurCol, 2) << "the name's Return moved on";
}

// The same keys with the question shown as a box on the desktop: the characters typed while
// it is up are kept, the Return after them answers it (是, its first button), and the name
// goes into its cell; a last Return saves it.
TEST_P(ProposedCodeTypedOver, TheBoxKeepsTheNameAndTheReturnAnswersIt)
{
    const ProposedCase &c = mvtest::currentRow(kProposedCases);
    TFlatArchiveForm *f = openByMenu(c);
    ASSERT_TRUE(f);

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}0012\nRoom9\n\n")), QStringList()) << "no box left up";

    EXPECT_EQ(text(QString::fromUtf8(c.stored)), QStringLiteral("Room9"));
    EXPECT_EQ(f->Cell(1, f->LastRow()), QStringLiteral("Room9"));
}

MORVANE_DB_ROWS(ProposedCodeTypedOver, kProposedCases);

} // namespace
