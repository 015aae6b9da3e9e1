// The exchange window: its role, folders, progress texts, failures to connect or listen, the
// packages carried by hand, the openers and the keys of its buttons.
#include "DataTransferUnit.h"
#include "ExchangeWindowTestSupport.h"
#include "MsgBox.h"
#include "frm_HandSetup.h"
#include "frm_POSCom.h"
#include "fun_TellanBinding.h"
#include "frm_Setup.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace extest;

namespace {

class ExchangeWindowTest : public ExchangeWindowDbTest {
protected:
    void SetUp() override
    {
        ExchangeWindowDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetTellanLibraryPath(path(QStringLiteral("no/libTellan.so")));
        addStore("01", "总部库", "");
        addStore("02", "二号店", "10.0.0.2");
        addStore("03", "三号店", "10.0.0.3");
    }
    void TearDown() override
    {
        SetTellanLibraryPath(QString());
        ExchangeWindowDbTest::TearDown();
    }
    static QString log(const TfrmPOSCom &w) { return w.Memo1->toPlainText(); }
    int inLines() { return count(QStringLiteral("select count(*) from ") + mv::periodTable(kJan, QStringLiteral("clrk"))); }
};

TEST_P(ExchangeWindowTest, RoleFoldersProgressAndFailuresToConnect)
{
    const QString root = path(QStringLiteral("ho"));
    QStringList folders;
    {
        TfrmPOSCom w(true, root);
        EXPECT_FALSE(w.State.isBranch());
        EXPECT_EQ(w.State.Stores.LsdRecordCount(), 2);
        EXPECT_EQ(PeerStoreCode, QStringLiteral("02"));
        for (const char *f : {"SendFile", "SendFile/Tables", "RecvFile", "RecvFile/Tables", "Receive"}) {
            folders << root + QLatin1Char('/') + QString::fromLatin1(f);
            EXPECT_TRUE(QDir(folders.last()).exists()) << f;
        }
        // Progress: an empty file is all sent, never a division by zero.
        mv::sendMessage(w.Session->handle(), 1335, 5, 0);
        mv::sendMessage(w.Session->handle(), 1335, 6, 0);
        EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("已发送 100%"));
        mv::sendMessage(w.Session->handle(), 1335, 1, 400);
        mv::sendMessage(w.Session->handle(), 1335, 2, 100);
        EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("已接收 25%"));
        mv::sendMessage(w.Session->handle(), 1335, 4, 0, QStringLiteral("10.0.0.9"));
        EXPECT_EQ(w.Session->linkPeerAddress, QStringLiteral("10.0.0.9"));

        // Without the TCP library nothing connects or listens, and Answer stays usable.
        w.State.Transport = QStringLiteral("1");
        w.btnAnswerClick();
        EXPECT_TRUE(w.btnAnswer->isEnabled());
        EXPECT_TRUE(log(w).contains(QStringLiteral("============== 应答失败！请重新应答")));
        w.btnSendClick();
        EXPECT_TRUE(log(w).contains(QStringLiteral("仓库编码：02")));
        EXPECT_TRUE(log(w).contains(QStringLiteral("============== 连接不成功")));
        // A store already done makes Send do nothing.
        w.State.Stores.GetLsdRecord(0)->Done = 1;
        const QString before = log(w);
        w.btnSendClick();
        EXPECT_EQ(log(w), before);
    }
    for (const QString &f : folders)
        EXPECT_FALSE(QDir(f).exists()) << f.toStdString();

    TfrmPOSCom branch(false, path(QStringLiteral("br")));
    EXPECT_TRUE(branch.State.isBranch());
    EXPECT_EQ(branch.State.Stores.LsdRecordCount(), 0);
}

TEST_P(ExchangeWindowTest, APackageCarriedByHandLoadsOnlyForAListedBranch)
{
    addInLine(main(), kJan, QStringLiteral("20050112"), QStringLiteral("02"), QStringLiteral("R001"), 1, 12.5);
    addInLine(main(), kJan, QStringLiteral("20050113"), QStringLiteral("02"), QStringLiteral("R002"), 1, 3.0);
    const QString carried = path(QStringLiteral("disk"));
    QDir().mkpath(carried);
    {
        g_sCompanyCode = QStringLiteral("02");
        TfrmPOSCom branch(false, path(QStringLiteral("br")));
        mvtest::DialogScript script;
        script
            .answerWith([](const mv::DialogRequest &r) {
                auto *chooser = qobject_cast<TfrmHandSetup *>(r.dialog);
                for (QCheckBox *box : chooser->boxes)
                    box->setChecked(true);
                chooser->dtpSStart->setDate(QDate(2005, 1, 10));
                chooser->dtpSEnd->setDate(QDate(2005, 1, 20));
                return mv::DialogReply{QDialog::Accepted, QString()};
            })
            .answer(mv::IDOK, carried + QLatin1Char('/'))
            .answer(mv::IDOK);
        branch.btnHandDownClick();
        EXPECT_EQ(script.texts().last(), QStringLiteral("数据下载成功"));
        EXPECT_TRUE(QFileInfo::exists(carried + QStringLiteral("/SendDataFile.QRC")));
    }
    main().run(QStringLiteral("delete from ") + mv::periodTable(kJan, QStringLiteral("clrk")));
    g_sCompanyCode = QStringLiteral("01");
    TfrmPOSCom office(true, path(QStringLiteral("ho")));
    const QString package = carried + QStringLiteral("/SendDataFile.QRC");
    {
        // The head office's own code, or no listed branch: refused, nothing loaded.
        mvtest::DialogScript script;
        script.answer(mv::IDOK, package).answer(mv::IDOK, QStringLiteral("01 总部库")).answer(mv::IDOK);
        office.btnHandLoadClick();
        EXPECT_EQ(script.texts().last(), QStringLiteral("手工加载失败"));
        // The store room the package's lines belong to was proposed.
        ASSERT_GE(script.count(), 2);
        EXPECT_EQ(script.shown()[1].initial, QStringLiteral("02 二号店"));
        EXPECT_EQ(inLines(), 0);
        EXPECT_TRUE(log(office).contains(QStringLiteral("============== 分仓库编码01不在仓库列表中，不能加载")));
    }
    {
        // A file of another name gives no package folder to unpack (the archive library says
        // so in a message of its own).
        QFile::copy(package, carried + QStringLiteral("/Other.QRC"));
        mvtest::DialogScript script;
        script.answer(mv::IDOK, carried + QStringLiteral("/Other.QRC")).always(mv::IDOK);
        office.btnHandLoadClick();
        // The box says why under its words, and no store room is asked for.
        EXPECT_EQ(script.texts().last(), QStringLiteral("手工加载失败\n数据包无法解压"));
        EXPECT_EQ(inLines(), 0);
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK, package).answer(mv::IDOK, QStringLiteral("02 二号店")).answer(mv::IDOK);
        office.btnHandLoadClick();
        // Which bills it replaced: none of the head office's were left.
        EXPECT_EQ(script.texts().last(), QStringLiteral("加载成功\n仓库02在20050110至20050120的单据已替换：入库单0张、出库单0张；"
                                                        "仓库02在会计期间200501的单据已替换：移库单0张、损溢单0张"));
        EXPECT_EQ(inLines(), 2);
        EXPECT_TRUE(log(office).contains(QStringLiteral("============== 仓库02在20050110至20050120的单据已替换：入库单0张、出库单0张；"
                                                        "仓库02在会计期间200501的单据已替换：移库单0张、损溢单0张")));
    }
}

TEST(ExchangeWindowOpeners, BothCommandsHaveTheirOpener)
{
    ClearWindowOpeners();
    RegisterExchangeWindows();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenHeadOfficeComForm")));
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenBranchComForm")));
    ClearWindowOpeners();
}

MORVANE_DB_SUITE(ExchangeWindowTest);

// The keys the buttons' hints name, each pressed in the window as the branch's menu command
// opens it, on whichever control has the focus: each does what its button does.
struct KeyRow {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QToolButton *TfrmPOSCom::*button; // the button the key stands for (null: none)
    const char *hint;                 // that button's hint
    bool tcpFirst;                    // TCP/IP set up through 设置 (Ctrl+D) before the key
    // What the key did: the window (null once closed), its log and the boxes it showed.
    void (*check)(TfrmPOSCom *w, const QString &log, const QStringList &shown);
};

const KeyRow kKeyRows[] = {
    {"Ctrl+D sets the exchange up", Qt::Key_D, Qt::ControlModifier, &TfrmPOSCom::btnSetup, "Ctrl+D", false,
     [](TfrmPOSCom *w, const QString &, const QStringList &shown) {
         ASSERT_TRUE(w);
         EXPECT_EQ(shown, QStringList{QStringLiteral("通讯设置")});
         EXPECT_EQ(w->Panels[0]->text(), QStringLiteral(" 通讯方式:TCP/IP"));
         EXPECT_EQ(w->State.Transport, QStringLiteral("1"));
         EXPECT_EQ(PeerAddress, QStringLiteral("127.0.0.9"));
         EXPECT_EQ(ReadCommSetting(QStringLiteral("TEL")), QStringLiteral("8800"));
     }},
    {"Ctrl+I sends", Qt::Key_I, Qt::ControlModifier, &TfrmPOSCom::btnSend, "Ctrl+I", true,
     [](TfrmPOSCom *w, const QString &log, const QStringList &shown) {
         ASSERT_TRUE(w);
         EXPECT_TRUE(shown.isEmpty());
         // No TCP library here: the connection fails, as the button's send does.
         EXPECT_TRUE(log.endsWith(QStringLiteral("============== 连接不成功"))) << log.toStdString();
     }},
    {"Ctrl+S answers", Qt::Key_S, Qt::ControlModifier, &TfrmPOSCom::btnAnswer, "Ctrl+S", true,
     [](TfrmPOSCom *w, const QString &log, const QStringList &shown) {
         ASSERT_TRUE(w);
         EXPECT_TRUE(shown.isEmpty());
         EXPECT_TRUE(log.endsWith(QStringLiteral("============== 应答失败！请重新应答"))) << log.toStdString();
         EXPECT_TRUE(w->btnAnswer->isEnabled());
     }},
    {"Ctrl+X closes the window", Qt::Key_X, Qt::ControlModifier, &TfrmPOSCom::btnclose, "Ctrl+X", false,
     [](TfrmPOSCom *w, const QString &, const QStringList &shown) {
         EXPECT_FALSE(w);
         EXPECT_TRUE(shown.isEmpty());
     }},
    // The letters alone are no keys of the window.
    {"X alone leaves the window open", Qt::Key_X, Qt::NoModifier, nullptr, "", false,
     [](TfrmPOSCom *w, const QString &log, const QStringList &shown) {
         ASSERT_TRUE(w);
         EXPECT_TRUE(w->isVisible());
         EXPECT_TRUE(log.isEmpty()) << log.toStdString();
         EXPECT_TRUE(shown.isEmpty());
     }},
};

class ExchangeWindowKeysTest : public ExchangeWindowTest {
protected:
    void SetUp() override
    {
        ExchangeWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The rights check of the menu command asks for an open database and an operator.
        g_sDBName = QStringLiteral("QuarnCL");
        logInAdministrator();
        RegisterExchangeWindows();
    }
    void TearDown() override
    {
        if (frmPOSCom)
            frmPOSCom->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        PeerAddress.clear();
        PeerPhone.clear();
        ExchangeWindowTest::TearDown();
    }
    // The key on the control that has the focus, else on the window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget *at = QApplication::focusWidget();
        QTest::keyClick(at ? at : frmPOSCom.data(), key, modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // 设置 answered with TCP/IP and the head office's address and phone, and confirmed.
    static void answerSetup(mvtest::DialogScript &script)
    {
        script.answerWith([](const mv::DialogRequest &r) {
            auto *setup = qobject_cast<TfrmSetup *>(r.dialog);
            if (!setup)
                return mv::DialogReply{QDialog::Rejected, QString()};
            setup->hbtnIP->click();
            setup->edtIP->setText(QStringLiteral("127.0.0.9"));
            setup->edtTel->setText(QStringLiteral("8800"));
            setup->btnOk->click();
            return mv::DialogReply{setup->result(), QString()};
        });
    }
};

TEST_P(ExchangeWindowKeysTest, EachKeyDoesWhatItsButtonDoes)
{
    const KeyRow &row = mvtest::currentRow(kKeyRows);
    FindWindowOpener(QStringLiteral("OpenBranchComForm"))(QStringLiteral("1602"));
    ASSERT_TRUE(frmPOSCom) << "the menu command opens the window";
    QApplication::setActiveWindow(frmPOSCom);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmPOSCom));
    if (row.button) {
        EXPECT_EQ((frmPOSCom->*row.button)->toolTip(), QString::fromLatin1(row.hint));
    }
    if (row.tcpFirst) {
        mvtest::DialogScript script;
        answerSetup(script);
        press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(frmPOSCom->State.Transport, QStringLiteral("1"));
    }
    const QString before = frmPOSCom->Memo1->toPlainText();
    mvtest::DialogScript script;
    if (row.key == Qt::Key_D)
        answerSetup(script);
    press(row.key, row.modifiers);
    row.check(frmPOSCom, frmPOSCom ? frmPOSCom->Memo1->toPlainText().mid(before.size()).trimmed() : QString(), script.captions());
}

MORVANE_DB_ROWS(ExchangeWindowKeysTest, kKeyRows);

} // namespace
