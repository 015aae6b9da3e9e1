// The main block's objects on a fresh working folder: the first start creates the database
// from the start-period dialog and logs the preset operator in; then the administrator, a
// refused login, a new operator and the rights check, all through the program's own windows.
#include "AppTestSupport.h"
#include "FixedValues.h"

#include "Frm_UserLoginUnit.h"
#include "MorvaneMain.h"
#include "cls_NavigationMovie.h"
#include "frm_EditOpUnit.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_OpPowerUnit.h"
#include "frm_SetDBAccess.h"
#include "fun_FeedbackLibrary.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace {

// Holds the program's main objects for one test, inside a workspace folder of its own. Dialogs are
// answered by scripts, and requests to end the program are collected in ends instead of being
// carried out.
class MorvaneStart : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        ResetGlobalSettings();
        // Needs the workspace of the base class, since path() points into it; that is why the
        // member is an optional and is filled only here.
        m_tmp.emplace(path(QStringLiteral("tmp")));
        // The handler and the window openers are in place before the main objects exist, so
        // nothing these objects do can miss them.
        SetProgramEndHandler([this](bool atOnce) { ends.append(atOnce); });
        InstallProgramWindows();
        objects = CreateMainObjects();
    }
    void TearDown() override
    {
        // The login window goes first, then the main objects. Pending events run before the
        // openers and handlers are cleared, and the temp redirect ends while the workspace is
        // still there.
        delete FrmLogin.data();
        DestroyMainObjects(objects);
        QApplication::processEvents();
        ClearWindowOpeners();
        apptest::ClearCoreHandlers();
        ResetGlobalSettings();
        m_tmp.reset();
        mvtest::WorkspaceTest::TearDown();
    }
    static void login(mvtest::DialogScript &script, const QString &code, const QString &password, QStringList *proposed = nullptr)
    {
        // The answer runs later, when the dialog opens, so code and password are captured by copy.
        // The proposed list is captured as a pointer and has to outlive the script.
        script.answerWith([=](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TFrmLogin *>(r.dialog);
            EXPECT_NE(d, nullptr) << r.caption.toStdString();
            if (!d)
                return mv::DialogReply{QDialog::Rejected, {}};
            // What the dialog offers is read before the fields are overwritten.
            if (proposed)
                *proposed = {d->edtbm->currentText(), d->edtKl->text()};
            d->edtbm->setEditText(code);
            d->edtKl->setText(password);
            // Clicking the real button runs the dialog's own check, and result() then tells
            // whether it let the operator in.
            d->btnOK->click();
            return mv::DialogReply{d->result(), {}};
        });
    }
    QAction *command(const char *caption) { return objects.mainForm->ActionByCaption(QString::fromUtf8(caption)); }

    TMainObjects objects;
    QList<bool> ends;
    std::optional<apptest::TempFolderRedirect> m_tmp;
};

TEST_F(MorvaneStart, FirstStartThenTheOperatorsOfTheDoneList)
{
    TFrmQuarnTovka *main = objects.mainForm;
    ASSERT_EQ(main, FrmQuarnTovka.data());
    ASSERT_TRUE(DM);

    // The first start on a fresh working folder.
    QStringList proposed;
    {
        mvtest::DialogScript script;
        // Answers are used up in the order they are added: the start-period dialog comes first,
        // the login second.
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TFrmSetDBAccess *>(r.dialog);
            EXPECT_NE(d, nullptr) << r.caption.toStdString();
            if (!d)
                return mv::DialogReply{QDialog::Rejected, {}};
            d->speYear->setValue(2023);
            d->edtDWMC->setText(QStringLiteral("星河公司"));
            d->BitBtn1->click();
            return mv::DialogReply{d->result(), {}};
        });
        login(script, QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD), &proposed);
        // Both answers are queued before the frame shows, as the dialogs open during start-up. The
        // loop below waits at most 100 x 20 ms, about two seconds.
        main->show();
        // The start-up runs once the frame is on the screen.
        for (int i = 0; i < 100 && !main->StartupDone(); ++i)
            QTest::qWait(20);
        EXPECT_EQ(script.count(), 2);
    }
    ASSERT_TRUE(main->StartupDone());
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("database/QuarnCL.db"))));
    // Only the very first start fills the login with the preset operator and password; the next
    // login must offer empty fields.
    EXPECT_EQ(proposed, (QStringList{QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD)}));
    EXPECT_EQ(g_sOperatorCode, QStringLiteral(MV_PRESET_OPERATOR));
    EXPECT_EQ(main->StatusPanels[1]->text().trimmed(), QStringLiteral("单位名称：星河公司"));
    EXPECT_EQ(main->StatusPanels[3]->text().trimmed(), QStringLiteral("操作员：管理员"));
    ASSERT_FALSE(FlashForm.isNull());
    EXPECT_TRUE(FlashForm->Flash->IsLoaded()); // the picture beside the program
    EXPECT_FALSE(main->ActionByName(QStringLiteral("N159"))->isEnabled());

    // The administrator with the built-in password.
    {
        mvtest::DialogScript script;
        login(script, QStringLiteral("ADMIN"), QStringLiteral("KT571"), &proposed);
        // A disabled action ignores trigger(), so the enabled states are refreshed first. The
        // login answer is already queued, because the dialog opens inside trigger().
        main->UpdateActions();
        command("结束我的操作")->trigger();
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(proposed, (QStringList{QString(), QString()})); // no longer the first run
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("ADMIN"));

    // Three wrong passwords: nobody; the next command asks again.
    {
        mvtest::DialogScript script;
        // Each wrong password brings the login and then a message to confirm, so three rounds make
        // the six dialogs counted below.
        for (int i = 0; i < 3; ++i) {
            login(script, QStringLiteral("ADMIN"), QStringLiteral("wrong"));
            script.answer(mv::IDOK);
        }
        main->UpdateActions();
        command("结束我的操作")->trigger();
        EXPECT_EQ(script.count(), 6);
    }
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    EXPECT_EQ(main->StatusPanels[3]->text().trimmed(), QStringLiteral("操作员："));
    {
        mvtest::DialogScript script;
        // Nobody is logged in now, so the command itself asks for the login first and opens its
        // window only afterwards.
        login(script, QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD));
        main->UpdateActions();
        command("操作员管理")->trigger();
        EXPECT_EQ(script.count(), 1);
    }
    ASSERT_FALSE(FrmOpPower.isNull());

    // A new operator, who holds no right yet.
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TEditOpForm *>(r.dialog);
            d->OpNoEdit->setText(QStringLiteral("0001"));
            d->OpNameEdit->setText(QStringLiteral("张三"));
            d->BitBtn1->click();
            return mv::DialogReply{d->result(), {}};
        });
        FrmOpPower->btnAdd->trigger();
        EXPECT_EQ(FrmOpPower->OpListView->rowCount(), 2);
    }
    {
        mvtest::DialogScript script;
        // No password was typed for the new operator; the code 0001 serves as the first one.
        login(script, QStringLiteral("0001"), QStringLiteral("0001"));
        main->UpdateActions();
        main->ToolButtonByCaption(QStringLiteral("结束操作"))->click();
        // The rights window must not outlive the change of operator. Its removal may still be
        // queued, so events are run before the pointer is checked.
        QApplication::processEvents();
        EXPECT_TRUE(FrmOpPower.isNull());
        EXPECT_EQ(g_sOperatorName, QStringLiteral("张三"));

        // Queued before the command, which opens its refusal message at once.
        script.answer(mv::IDOK);
        command("操作员管理")->trigger();
        EXPECT_EQ(script.texts().last(), QStringLiteral("您没有进行这项操作的权限！"));
        EXPECT_TRUE(FrmOpPower.isNull());
    }
}

// What the main block binds before anything runs: Qt's Chinese catalogue, so its own
// dialogs speak Chinese, and the feedback library beside the program, found by its name.
TEST_F(MorvaneStart, QtsDialogsSpeakChineseAndTheFeedbackLibraryIsFound)
{
    // Has to come before the installation: translators apply to the whole application, and the
    // source text comes back only while no catalogue knows it.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // A different context from the one above: button texts such as this one are looked up apart
    // from the file dialog's labels.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));

    EXPECT_TRUE(LoadFeedbackLibrary());
    UnloadFeedbackLibrary();
}

} // namespace
