// What the bill window suites share beyond the bill database: how a paper-form window sits
// in the work area, and the bill windows opened from the menu.
#include "BillWindowSupport.h"

#include "MDIBillsForm.h"
#include "TestHarness.h"
#include "frm_MDIMain.h"
#include "frm_WorkWindow.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace billtest {

TFrmQuarnTovka *openMainWindow()
{
    auto *w = new TFrmQuarnTovka(nullptr);
    // The start-up steps run in order on an unparented window, so the caller owns the result and
    // hands it to closeMainWindow or to a smart pointer.
    w->RemoveActivationHandler();
    w->resize(1100, 700);
    w->show();
    w->UpdateActions();
    return w;
}

TWorkWindow *openFromMainWindow(TFrmQuarnTovka *mainWindow, const QString &caption, const QString &opener)
{
    // The caption wins when both are given; the opener's name is looked up only for a window that
    // no menu command opens.
    if (!caption.isEmpty())
        mainWindow->ActionByCaption(caption)->trigger();
    else
        FindWindowOpener(opener)(QString());
    QCoreApplication::processEvents();
    // In creation order the last sub-window is the one just opened, whichever of them happens to
    // be active.
    const QList<QMdiSubWindow *> subs = mainWindow->mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return nullptr;
    auto *work = qobject_cast<TWorkWindow *>(subs.last()->widget());
    if (work) {
        QApplication::setActiveWindow(mainWindow);
        mainWindow->mdiArea->setActiveSubWindow(subs.last());
        QCoreApplication::processEvents();
    }
    return work;
}

void closeMainWindow(TFrmQuarnTovka *mainWindow)
{
    if (!mainWindow)
        return;
    // The script has to exist before AgreeToClose runs, because a question about unsaved entries
    // would otherwise find no answer. Only sub-windows that hold a TWorkWindow and agree are
    // closed here.
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    for (QMdiSubWindow *sub : mainWindow->mdiArea->subWindowList())
        if (auto *work = qobject_cast<TWorkWindow *>(sub->widget()))
            if (work->AgreeToClose())
                sub->close();
    // Closed windows may only be scheduled for deletion, and processEvents outside an event loop
    // does not carry that out. Flushing here lets them go while the main window they belong to
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete mainWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void expectPaperFormFrame(const QMdiSubWindow *frame, const QWidget *form)
{
    ASSERT_NE(frame, nullptr) << "a window of the work area";
    const QString caption = form->windowTitle();
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint) << caption.toStdString();
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint) << caption.toStdString();
    // Equal minimum and maximum sizes are what makes the frame impossible to resize.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << caption.toStdString();
    EXPECT_EQ(form->geometry(), frame->contentsRect()) << caption.toStdString();
    for (const QWidget *child : form->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(form) || child->isWindow())
            continue;
        // A control may sit several containers deep, so its corner is mapped to the form's own
        // coordinates before the comparison.
        const QRect shown(child->mapTo(form, QPoint(0, 0)), child->size());
        EXPECT_TRUE(form->rect().contains(shown))
            << caption.toStdString() << ": " << child->objectName().toStdString() << " reaches beyond the window";
    }
}

BillMenuTest::BillMenuTest() = default;
BillMenuTest::~BillMenuTest() = default;

void BillMenuTest::SetUp()
{
    BillDbTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so its outcome has to
    // be asked for before anything is built on the database.
    if (HasFatalFailure() || IsSkipped())
        return;
    prepareBillWindows();
    g_bUsePosition = false;
    g_bBatch = false;
    ClearWindowOpeners();
    RegisterBillWindows();
    InstallEnteredTextCleaning();
    mainWindow.reset(openMainWindow());
}

void BillMenuTest::TearDown()
{
    // The window is null when SetUp returned early.
    if (mainWindow) {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        mainWindow->CloseWithoutQuestion();
    }
    mainWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    BillDbTest::TearDown();
}

QMdiSubWindow *BillMenuTest::openFromMenu(const char *caption)
{
    mainWindow->ActionByCaption(QString::fromUtf8(caption))->trigger();
    QCoreApplication::processEvents();
    // Keys go to the application's focus widget, so the main window is made active before a test
    // types.
    QApplication::setActiveWindow(mainWindow.get());
    QCoreApplication::processEvents();
    return mainWindow->mdiArea->activeSubWindow();
}

int CallUpByKeys(const QString &number)
{
    mvtest::DialogScript script;
    script.answerWith([&number](const mv::DialogRequest &r) {
        auto *edit = r.dialog ? r.dialog->findChild<QLineEdit *>() : nullptr;
        if (!edit)
            return mv::DialogReply{QDialog::Rejected, {}};
        // Ctrl+A selects the proposed number, so the typed one replaces it and is not appended.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, number);
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::processEvents();
    return script.count();
}

} // namespace billtest
