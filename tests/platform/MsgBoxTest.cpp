/*
 * Checks the message boxes, prompts and modal dialogs in two ways: with a DialogScript replying in
 * place of a user, and with real QMessageBox windows. In the scripted tests replies are set first,
 * the calls under test use them up in order, and the script's record of texts, captions, icons and
 * options is then compared. The real-box tests clear the answerer, queue a timer that will press a
 * button, make the blocking call, and put the former answerer back afterwards.
 */
#include "MsgBox.h"
#include "TestHarness.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest-spi.h>

using mvtest::DialogScript;

TEST(MsgBox, ScriptAnswersQuestionAndRecordsTexts)
{
    DialogScript script;
    // One reply per box, in order: IDYES makes the first question true, IDNO makes the second
    // false, and IDOK ends the showInfo box.
    script.answer(mv::IDYES).answer(mv::IDNO).answer(mv::IDOK);
    EXPECT_TRUE(mv::askYesNo(QStringLiteral("请确认是否删除？")));
    EXPECT_FALSE(mv::askYesNo(QStringLiteral("是否保存？"), QStringLiteral("问题")));
    mv::showInfo(QStringLiteral("保存成功"));
    // Asserted rather than expected, because entries 0 and 2 are indexed below.
    ASSERT_EQ(script.count(), 3);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请确认是否删除？"), QStringLiteral("是否保存？"), QStringLiteral("保存成功")}));
    // Only the second call passes a caption; the other two show the defaults of askYesNo and
    // showInfo.
    EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("询问"), QStringLiteral("问题"), QStringLiteral("提示")}));
    EXPECT_EQ(script.shown()[0].buttons, mv::MB_YESNO);
    EXPECT_EQ(script.shown()[0].icon, mv::MB_ICONQUESTION);
    EXPECT_EQ(script.shown()[2].icon, mv::MB_ICONINFORMATION);
}

// A box the script has no answer for fails the test rather than block; here that failure
// is expected, so it is caught and checked.
TEST(MsgBox, UnscriptedDialogFailsInsteadOfBlocking)
{
    // Declared outside the inner block so that it outlives the reporter and can be read after
    // normal reporting resumes.
    testing::TestPartResultArray failures;
    {
        // While this object lives, failures on this thread go into the array. That includes the
        // check of r below, so a wrong return value would make the count 2 instead of 1.
        testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                           &failures);
        DialogScript script;
        int r = mv::messageBox(QStringLiteral("数据库错误！"), QStringLiteral("错误"), mv::MB_OKCANCEL, mv::MB_ICONERROR);
        EXPECT_EQ(r, mv::IDCANCEL);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("数据库错误！"), std::string::npos);
}

TEST(MsgBox, CommonShapesUseTheirCaptionsAndIcons)
{
    DialogScript script;
    script.always(mv::IDOK);
    mv::showError(QStringLiteral("a"));
    mv::showWarning(QStringLiteral("b"));
    mv::messageBox(QStringLiteral("c"), QStringLiteral("致命错误"), mv::MB_OK, mv::MB_ICONSTOP);
    mv::showInfo(QStringLiteral("d"), QStringLiteral("信息"));
    ASSERT_EQ(script.count(), 4);
    EXPECT_EQ(script.captions(),
              (QStringList{QStringLiteral("错误"), QStringLiteral("警告"), QStringLiteral("致命错误"), QStringLiteral("信息")}));
    EXPECT_EQ(script.shown()[0].icon, mv::MB_ICONERROR);
    EXPECT_EQ(script.shown()[1].icon, mv::MB_ICONWARNING);
    // The box asked for MB_ICONSTOP, so this also holds that the two icon constants compare equal.
    EXPECT_EQ(script.shown()[2].icon, mv::MB_ICONERROR);
}

TEST(MsgBox, ModalDialogIsFilledAndAcceptedByScript)
{
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("口令修改"));
    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("edtNew"));
    DialogScript script;
    // Runs inside execDialog and fills the field as a user would, finding it by the object name
    // set above.
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.kind, mv::DialogKind::Modal);
        r.dialog->findChild<QLineEdit *>(QStringLiteral("edtNew"))->setText(QStringLiteral("123"));
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    EXPECT_EQ(mv::execDialog(&dlg), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    // The reply's code must also reach the dialog itself, for callers that read result() instead
    // of the return value.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("口令修改")});
}

TEST(MsgBox, PromptsAnsweredByScript)
{
    DialogScript script;
    script.answer(mv::IDOK, QStringLiteral("/tmp/备份")).answer(mv::IDCANCEL).answer(mv::IDOK, QStringLiteral("B"));
    EXPECT_EQ(mv::askFolder(nullptr, QStringLiteral("选择目录"), QString()), QStringLiteral("/tmp/备份"));
    // Starts true so that the cancelled askText has to clear it; askItem then has to set it again.
    bool ok = true;
    EXPECT_EQ(mv::askText(nullptr, QStringLiteral("输入"), QStringLiteral("名称"), QStringLiteral("x"), &ok), QString());
    EXPECT_FALSE(ok);
    // The reply is B while index 0 is A, so simply returning the item at that index would fail.
    EXPECT_EQ(mv::askItem(nullptr, QStringLiteral("选择"), QString(), {QStringLiteral("A"), QStringLiteral("B")}, 0, &ok),
              QStringLiteral("B"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(script.shown()[2].options, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// With no answerer the real box is shown; pressing its button by key ends it with that id.
TEST(MsgBox, RealBoxReturnsThePressedButton)
{
    auto previous = mv::setDialogAnswerer({});
    // Queued before the call because messageBox blocks; the timer fires once the box's own event
    // loop runs.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("询问"));
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("是"))
                b->click();
    });
    int r = mv::messageBox(QStringLiteral("继续？"), QStringLiteral("询问"), mv::MB_YESNO, mv::MB_ICONQUESTION);
    EXPECT_EQ(r, mv::IDYES);

    // A question whose safe answer is No has No as its default: Enter answers No.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("否"));
        box->defaultButton()->click();
    });
    // MB_DEFBUTTON2 is combined with the button set and makes the second button, No, the default.
    r = mv::messageBox(QStringLiteral("删除？"), QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION);
    mv::setDialogAnswerer(previous);
    EXPECT_EQ(r, mv::IDNO);
}

// A box round a short text is still wide enough for its whole caption in the title bar, with
// the program's name the title bar shows after it.
TEST(MsgBox, ShortTextKeepsTheCaptionWhole)
{
    // The display name belongs to the whole application, so it is kept here and restored at the
    // end.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quarn原材料管理软件"));
    auto previous = mv::setDialogAnswerer({});
    for (const auto &[text, caption] : {std::pair{"保存成功", "提示窗口"}, std::pair{"加载成功", "提示"}}) {
        SCOPED_TRACE(caption);
        int width = 0;
        QFont bold;
        // Measures the box while it is on screen. Capturing locals by reference works because
        // messageBox returns only after the click.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            bold = box->font();
            bold.setBold(true);
            box->buttons().first()->click();
        });
        mv::messageBox(QString::fromUtf8(text), QString::fromUtf8(caption), mv::MB_OK, mv::MB_ICONINFORMATION);
        // The caption and the program's name in bold beside a title bar's icon and three buttons.
        const QString title = QString::fromUtf8(caption) + QStringLiteral(" \u2014 Quarn原材料管理软件");
        // The 100 pixels are the allowance for icon and buttons: a title 200 pixels wide needs a
        // box of at least 300.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
    }
    mv::setDialogAnswerer(previous);
    QGuiApplication::setApplicationDisplayName(program);
}
