#include "frm_MDIMain.h"

#include "FixedValues.h"
#include "Gbk.h"
#include "MDIUserLoginForm.h"
#include "MsgBox.h"
#include "frm_FlashForm.h"
#include "frm_MDIMainMenu.h"
#include "frm_ResModule.h"
#include "frm_WorkWindow.h"
#include "fun_ErrorDisplay.h"
#include "fun_FeedbackLibrary.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

QPointer<TFrmQuarnTovka> FrmQuarnTovka;

namespace {

const char *const kFillsWorkArea = "mvFillsWorkArea";

// Blanks after the text until it takes that many bytes in GBK (a Chinese character two).
QString padToGbkBytes(const QString &text, int bytes)
{
    QString out = text;
    const int have = int(mv::toGbk(text).size());
    if (have < bytes)
        out += QString(bytes - have, QLatin1Char(' '));
    return out;
}

bool fillsWorkArea(const QWidget *form)
{
    return form && form->property(kFillsWorkArea).toBool();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Work windows

void SetFillsWorkArea(QWidget *form)
{
    form->setProperty(kFillsWorkArea, true);
}

void ShowWorkWindow(QWidget *form)
{
    if (!form)
        return;
    if (FrmQuarnTovka) {
        FrmQuarnTovka->ShowMDIChild(form);
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void CloseWorkWindow(QWidget *form)
{
    if (!form)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        sub->close();
        return;
    }
    form->close();
}

// ---------------------------------------------------------------------------------------
// Creation

TFrmQuarnTovka::TFrmQuarnTovka(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmQuarnTovka"));
    setWindowTitle(QStringLiteral("Quarn原材料管理软件"));
    FrmQuarnTovka = this;
    ClearProgramEndRequest();

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("MDIClient"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    mdiArea->viewport()->installEventFilter(this);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TFrmQuarnTovka::subWindowActivated);

    buildMenu();
    buildToolBar();
    buildStatusBar();

    // The update handlers of the actions run whenever the program is idle.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TFrmQuarnTovka::UpdateActions);

    FormCreate();
    UpdateActions();
}

TFrmQuarnTovka::~TFrmQuarnTovka()
{
    if (FrmQuarnTovka == this)
        FrmQuarnTovka = nullptr;
    // The work area and its windows go after this destructor: nothing they signal on the
    // way may reach this half-destroyed window, and no frame may be asked to go again while
    // it is being destroyed itself.
    mdiArea->disconnect(this);
    mdiArea->viewport()->removeEventFilter(this);
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        sub->removeEventFilter(this);
        if (QWidget *form = sub->widget())
            form->disconnect(sub);
    }
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->disconnect(this);
}

QAction *TFrmQuarnTovka::makeAction(const TMainMenuItem &item, QObject *owner)
{
    auto *action = new QAction(item.caption, owner);
    action->setObjectName(item.name);
    // The caption is the command's name in the rights table: no accelerator may change it.
    action->setIconVisibleInMenu(false);
    if (item.kind == TMainMenuItem::Plain) {
        const QString name = item.name;
        connect(action, &QAction::triggered, this, [this, name] { GuardedCall([this, name] { plainItemTriggered(name); }, this); });
    } else {
        connect(action, &QAction::triggered, this, [this, action] { GuardedCall([this, action] { ActionExecute(action); }, this); });
        aclMain.append(action);
    }
    m_actions.insert(item.name, action);
    return action;
}

void TFrmQuarnTovka::buildMenu()
{
    mnuMain = menuBar();
    BuildMainMenu(mnuMain, [this](const TMainMenuItem &item, QObject *owner) { return makeAction(item, owner); });
    for (const TMainMenuItem &item : UnshownMainActions()) {
        auto *action = new QAction(item.caption, this);
        action->setObjectName(item.name);
        action->setEnabled(false);
        aclMain.append(action);
        m_actions.insert(item.name, action);
    }
    for (QAction *top : mnuMain->actions()) {
        if (top->menu() && top->text() == QStringLiteral("窗口(&W)")) {
            m_windowMenu = top->menu();
            connect(m_windowMenu, &QMenu::aboutToShow, this, &TFrmQuarnTovka::fillWindowMenu);
        }
    }
}

void TFrmQuarnTovka::buildToolBar()
{
    clbMain = new QToolBar(QStringLiteral("tlbMain"), this);
    clbMain->setObjectName(QStringLiteral("clbMain"));
    clbMain->setMovable(false);
    clbMain->setFloatable(false);
    clbMain->setIconSize(QSize(24, 24));
    clbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbMain = clbMain;
    addToolBar(Qt::TopToolBarArea, clbMain);

    // The buttons in their order; an empty name is a separator.
    const char *const order[] = {"IndentInputAction",
                                 "StockInvoiceInputAction",
                                 "InStoreBillAction",
                                 "",
                                 "PaymentBillInputAction",
                                 "",
                                 "OutStoreBillAction",
                                 "MoveBillAction",
                                 "ProfitLossBillAction",
                                 "",
                                 "GoodsDetailAccountAction",
                                 "DepartGetStatAction",
                                 "",
                                 "EndMyWorkAction",
                                 "ExitAction"};
    for (const char *name : order) {
        if (!*name) {
            clbMain->addSeparator();
            continue;
        }
        const TMainMenuItem *item = FindMainMenuItem(QString::fromLatin1(name));
        QAction *action = ActionByName(QString::fromLatin1(name));
        if (!item || !action)
            continue;
        // The button shows its own short caption and raises its action, so the command keeps
        // the action's caption for its right code.
        auto *button = new QToolButton(clbMain);
        button->setObjectName(QStringLiteral("btn") + item->name);
        button->setText(item->toolCaption);
        button->setToolTip(action->text().trimmed());
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setEnabled(action->isEnabled());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        clbMain->addWidget(button);
        m_toolButtons.append(button);
    }
}

void TFrmQuarnTovka::buildStatusBar()
{
    stbMain = statusBar();
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    // The panel widths were made for a font whose period text takes 108 pixels; they grow
    // with the font, so the texts fit whatever font this desktop has.
    const double scale = qMax(1.0, stbMain->fontMetrics().horizontalAdvance(QStringLiteral("当前期：0000年00期")) / 108.0);
    const int widths[4] = {0, int(250 * scale), int(116 * scale), int(104 * scale)};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(stbMain);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        stbMain->addWidget(panel, widths[i] > 0 ? 0 : 1);
        StatusPanels[i] = panel;
    }
}

void TFrmQuarnTovka::FormCreate()
{
    ShowFeedbackForm(g_sApplicationTitle + QStringLiteral(" ") + g_sProgramVersion, 1, QApplication::activeWindow());
    // The frame opens maximized: its client area is the screen's available area less the
    // menu bar.
    QSize client = size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        client = screen->availableGeometry().size();
    InitGlobalSettings(client.width(), client.height() - mnuMain->sizeHint().height(), clbMain->sizeHint().height(),
                       stbMain->sizeHint().height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TFrmQuarnTovka::FormShow()
{
    for (QToolButton *button : m_toolButtons)
        button->setIcon(ToolPicture(button->text()));
    RefreshStatusBar();
}

void TFrmQuarnTovka::FormActivate()
{
    if (m_startupDone)
        return;
    // The start-up waits (through the event loop, a moment at a time) until the frame is on
    // the screen: a server that is slow to answer then leaves the window drawn, not black.
    if (windowHandle() && isVisible() && !windowHandle()->isExposed() && m_exposeWaits < 40) {
        ++m_exposeWaits;
        QTimer::singleShot(50, this, &TFrmQuarnTovka::FormActivate);
        return;
    }
    RemoveActivationHandler();
    bool ending = false;
    GuardedCall(
        [this, &ending] {
            if (!FlashForm) {
                FlashForm = new TFlashForm(nullptr);
                ShowMDIChild(FlashForm);
            }
            // The frame is drawn now, before the database is reached: a server that is slow
            // to answer leaves the window standing, not a black area.
            repaint();
            if (!OpenDatabase()) {
                ending = true;
                return;
            }
            if (!CheckDataVersion()) {
                ending = true;
                return;
            }
            UpgradeSchema(MainConnection());
            LoginIfNeeded();
        },
        this);
    if (ending)
        return;
    const bool open = g_sDBName == QLatin1String("QuarnCL");
    ActionByName(QStringLiteral("N159"))->setEnabled(!open);
    ActionByName(QStringLiteral("N160"))->setEnabled(open);
    RefreshStatusBar();
}

bool TFrmQuarnTovka::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_startupDone)
        QMetaObject::invokeMethod(this, &TFrmQuarnTovka::FormActivate, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

bool TFrmQuarnTovka::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize)
        UpdateWorkArea();
    if (event->type() == QEvent::Resize && watched != mdiArea->viewport())
        if (auto *form = qobject_cast<QWidget *>(watched))
            if (QMdiSubWindow *sub = SubWindowOf(form))
                FitFrameToForm(sub, form);
    // Whatever raised the navigation window (a click, an activation), it goes back behind
    // the work windows.
    if (event->type() == QEvent::ZOrderChange && FlashForm) {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        if (sub && sub->widget() == FlashForm) {
            const QList<QMdiSubWindow *> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
            if (!stack.isEmpty() && stack.first() != sub)
                sub->lower();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmQuarnTovka::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    // The start-up runs once the frame is on the screen, whether or not a window manager
    // tells it that it became active.
    QMetaObject::invokeMethod(this, &TFrmQuarnTovka::FormActivate, Qt::QueuedConnection);
}

void TFrmQuarnTovka::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    UpdateWorkArea();
}

void TFrmQuarnTovka::closeEvent(QCloseEvent *event)
{
    // The title bar's close and Alt+F4 ask what "退出系统" asks; an end the program asked
    // for itself (a start-up step, a cancelled dialog) asks nothing.
    if (!m_exitConfirmed && !ProgramEndRequested() && !ConfirmExit()) {
        event->ignore();
        return;
    }
    // The work windows close first, so each saves what it holds and logs its exit. One that
    // stays open (its bill not given up) keeps the program open too.
    bool allClosed = false;
    GuardedCall([&] { allClosed = CloseWorkWindows(); }, this);
    if (!allClosed) {
        m_exitConfirmed = false;
        event->ignore();
        return;
    }
    m_exitConfirmed = true;
    event->accept();
}

bool TFrmQuarnTovka::ConfirmExit()
{
    return mv::messageBox(QStringLiteral("请确认是否退出系统？"), QStringLiteral("提示"), mv::MB_OKCANCEL, mv::MB_ICONQUESTION, this)
           == mv::IDOK;
}

// ---------------------------------------------------------------------------------------
// Operations

void TFrmQuarnTovka::RefreshStatusBar()
{
    StatusPanels[0]->setText(QStringLiteral("就绪"));
    StatusPanels[1]->setText(padToGbkBytes(QStringLiteral("单位名称：") + g_sCompanyName, 34));
    StatusPanels[2]->setText(QStringLiteral("当前期：") + g_sCurPeriod.left(4) + QStringLiteral("年") + g_sCurPeriod.mid(4, 2)
                             + QStringLiteral("期 "));
    StatusPanels[3]->setText(padToGbkBytes(QStringLiteral("操作员：") + g_sOperatorName, 18));
}

bool TFrmQuarnTovka::CloseWorkWindows()
{
    // A copy: each window leaves the list as it closes.
    QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    windows.removeIf([this](QMdiSubWindow *sub) { return FlashForm && sub->widget() == FlashForm; });
    // Each window's close question is asked before any window goes: a No keeps every window
    // and what was typed in it, and the command that wanted them closed stops.
    QList<TWorkWindow *> agreed;
    for (QMdiSubWindow *sub : windows) {
        auto *work = qobject_cast<TWorkWindow *>(sub->widget());
        if (!work)
            continue;
        if (!work->AgreeToCloseAmongOthers()) {
            for (TWorkWindow *w : agreed)
                w->WithdrawCloseAgreement();
            return false;
        }
        agreed.append(work);
    }
    bool allClosed = true;
    for (QMdiSubWindow *sub : windows) {
        if (!sub->close())
            allClosed = false;
    }
    return allClosed;
}

void TFrmQuarnTovka::LoginIfNeeded()
{
    if (!g_sOperatorName.trimmed().isEmpty())
        return;
    RunOperatorLogin(0);
    RefreshStatusBar();
}

void TFrmQuarnTovka::EndWork()
{
    // The work windows close while their operator is still known, so their log rows get
    // their exit times. A window kept open (its unsaved data not given up) keeps the
    // operator's work going.
    if (!CloseWorkWindows())
        return;
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    RefreshStatusBar();
    LoginIfNeeded();
}

QString TFrmQuarnTovka::GetActionRightCode(QObject *sender) const
{
    auto *action = qobject_cast<QAction *>(sender);
    if (!action)
        return QString();
    // Without a database there is nothing to look up; the rights check then says so.
    if (!DM || !DM->g_conn.isOpen())
        return QString();
    return GetRightCodeByName(MainConnection(), action->text().trimmed());
}

void TFrmQuarnTovka::ActionExecute(QAction *action)
{
    const TMainMenuItem *item = action ? FindMainMenuItem(action->objectName()) : nullptr;
    if (!item || !action->isEnabled())
        return;
    if (item->kind == TMainMenuItem::Command) {
        const WindowOpener opener = FindWindowOpener(item->opener);
        if (!opener)
            return;
        opener(GetActionRightCode(action));
        return;
    }
    if (item->kind == TMainMenuItem::Own)
        runOwnCommand(item->name, action);
}

void TFrmQuarnTovka::runOwnCommand(const QString &name, QAction *action)
{
    if (name == QLatin1String("StartMyWorkAction")) {
        LoginIfNeeded();
    } else if (name == QLatin1String("EndMyWorkAction")) {
        EndWork();
    } else if (name == QLatin1String("ChangePassWordAction")) {
        OpenChangePassword(GetActionRightCode(action));
    } else if (name == QLatin1String("ExitAction")) {
        ExitActionExecute();
    } else if (const TMainMenuItem *item = FindMainMenuItem(name); item && !item->opener.isEmpty()) {
        // Reconnection and the about box belong to system maintenance.
        if (const WindowOpener opener = FindWindowOpener(item->opener))
            opener(QString());
    }
}

void TFrmQuarnTovka::plainItemTriggered(const QString &name)
{
    if (name == QLatin1String("N159"))
        N159Click();
    else if (name == QLatin1String("N160"))
        N160Click();
    else if (name == QLatin1String("N161"))
        N161Click();
    else if (name == QLatin1String("WindowCascadeItem"))
        CascadeWorkWindows();
    else if (name == QLatin1String("WindowTileHorizontalItem"))
        TileWorkWindows(Qt::Horizontal);
    else if (name == QLatin1String("WindowTileVerticalItem"))
        TileWorkWindows(Qt::Vertical);
    else if (name == QLatin1String("WindowMinimizeAllItem")) {
        for (QMdiSubWindow *sub : arrangeableWindows())
            sub->showMinimized();
    } else if (name == QLatin1String("WindowCloseItem")) {
        QMdiSubWindow *sub = mdiArea->activeSubWindow();
        if (sub && !(FlashForm && sub->widget() == FlashForm))
            sub->close();
    }
    // "帮助" does nothing.
}

void TFrmQuarnTovka::ExitActionExecute()
{
    if (!ConfirmExit())
        return;
    m_exitConfirmed = true;
    close();
}

void TFrmQuarnTovka::N159Click()
{
    GuardedCall([] { OpenDatabase(); }, this);
    ActionByName(QStringLiteral("N159"))->setEnabled(false);
    ActionByName(QStringLiteral("N160"))->setEnabled(true);
    RefreshStatusBar();
}

void TFrmQuarnTovka::N160Click()
{
    if (g_iDatabaseKind == 0) {
        ShowConvertWait(QStringLiteral("正在准备备份数据，请稍候......"));
        if (!CopyDatabaseFileAside())
            mv::messageBox(QStringLiteral("数据备份失败！"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, this);
        CloseConvertWait();
    }
    if (g_sOperatorCode.isEmpty())
        RunOperatorLogin(0);
    const QString code = g_sOperatorCode.toLower();
    if (code != QLatin1String("admin") && code != QLatin1String(MV_PRESET_OPERATOR)) {
        mv::messageBox(QStringLiteral("请用管理员登录再执行这项操作！"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    const QString question = QStringLiteral("数据库删除后将无法恢复,\n确定要删除\"") + g_sCompanyName + QStringLiteral("\"数据库？");
    if (mv::messageBox(question, QStringLiteral("信息"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this) != mv::IDYES)
        return;
    // The work windows save and log while their database is still there; one kept open
    // (its unsaved data not given up) keeps the database.
    if (!CloseWorkWindows())
        return;
    if (DM)
        DM->g_conn.close();
    if (!DropDatabase(QStringLiteral("QuarnCL")))
        return;
    g_sDBName.clear();
    g_sCompanyName.clear();
    g_sCurPeriod.clear();
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    ActionByName(QStringLiteral("N159"))->setEnabled(true);
    ActionByName(QStringLiteral("N160"))->setEnabled(false);
    RefreshStatusBar();
}

void TFrmQuarnTovka::N161Click()
{
    ShowFeedbackForm(g_sApplicationTitle + QStringLiteral(" ") + g_sProgramVersion, 0, QApplication::activeWindow());
}

// ---------------------------------------------------------------------------------------
// Action updates

void TFrmQuarnTovka::StartMyWorkActionUpdate()
{
    if (QAction *a = ActionByName(QStringLiteral("StartMyWorkAction")))
        a->setEnabled(g_sOperatorName.trimmed().isEmpty());
}

void TFrmQuarnTovka::EndMyWorkActionUpdate()
{
    if (QAction *a = ActionByName(QStringLiteral("EndMyWorkAction")))
        a->setEnabled(!g_sOperatorName.trimmed().isEmpty());
}

void TFrmQuarnTovka::ChangePassWordActionUpdate()
{
    if (QAction *a = ActionByName(QStringLiteral("ChangePassWordAction")))
        a->setEnabled(!g_sOperatorName.trimmed().isEmpty());
}

void TFrmQuarnTovka::ReConnectedActionUpdate()
{
    if (QAction *a = ActionByName(QStringLiteral("ReConnectedAction"))) {
        a->setVisible(g_iDatabaseKind == 1);
        a->setEnabled(HasWindowOpener(QStringLiteral("OpenReconnectForm")));
    }
}

void TFrmQuarnTovka::UpdateActions()
{
    StartMyWorkActionUpdate();
    EndMyWorkActionUpdate();
    ChangePassWordActionUpdate();
    ReConnectedActionUpdate();
    // A command is there to use once the part of the program that owns its window has
    // registered the opener.
    for (const TMainMenuItem &item : MainMenuItems()) {
        if (item.kind == TMainMenuItem::Command
            || (item.kind == TMainMenuItem::Own && !item.opener.isEmpty() && item.name != QLatin1String("ReConnectedAction"))) {
            if (QAction *a = ActionByName(item.name))
                a->setEnabled(HasWindowOpener(item.opener));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Lookups

QAction *TFrmQuarnTovka::ActionByName(const QString &name) const
{
    return m_actions.value(name);
}

QAction *TFrmQuarnTovka::ActionByCaption(const QString &caption) const
{
    for (QAction *a : m_actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

QToolButton *TFrmQuarnTovka::ToolButtonByCaption(const QString &caption) const
{
    for (QToolButton *b : m_toolButtons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The work area

QMdiSubWindow *TFrmQuarnTovka::SubWindowOf(const QWidget *form) const
{
    for (QMdiSubWindow *sub : mdiArea->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

void TFrmQuarnTovka::ShowMDIChild(QWidget *form)
{
    QMdiSubWindow *sub = SubWindowOf(form);
    if (!sub) {
        const QSize wanted = form->size();
        // One look for every work window: the program's pictures on its tool bars and its
        // own picture on a title bar.
        ApplyToolPictures(form);
        const bool fixedSize = form->minimumSize() == form->maximumSize();
        sub = mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(ProgramIcon());
        // Ctrl+W is a key of the work windows themselves (预览 in the bills, 退出 in the
        // archives): the frame's close keeps its other keys but leaves Ctrl+W to the window.
        if (QMenu *menu = sub->systemMenu())
            for (QAction *a : menu->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                    a->setShortcuts(keys);
            }
        if (fillsWorkArea(form)) {
            sub->setWindowFlags(Qt::FramelessWindowHint);
        } else {
            if (fixedSize) {
                // A window of a fixed size keeps a frame of that size: arranging the work
                // area moves it, never stretches the frame around it.
                sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
                sub->ensurePolished();
                const QMargins m = sub->contentsMargins();
                sub->setFixedSize(wanted.grownBy(m));
                // A form that grows later (a bill's grid widened for a long figure) takes
                // its frame along, so nothing of it is cut at the frame.
                form->installEventFilter(this);
            }
            // Work windows centre themselves in the work area.
            const QSize frame = fixedSize ? sub->size() : sub->sizeHint().expandedTo(wanted);
            sub->resize(frame);
            sub->move(qMax(0, (g_iClientWidth - frame.width()) / 2), qMax(0, (g_iClientHeight - frame.height()) / 2));
        }
        if (FlashForm && form == FlashForm)
            sub->installEventFilter(this);
        // A window that closes itself takes its frame with it. Queued: when the frame goes
        // first (it takes its window along), the call is dropped with the frame instead of
        // reaching a frame that is half destroyed.
        connect(form, &QObject::destroyed, sub, &QObject::deleteLater, Qt::QueuedConnection);
    }
    // A window that fills the work area takes its place again at every showing.
    if (fillsWorkArea(form))
        sub->setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    sub->show();
    if (FlashForm && form == FlashForm) {
        sub->lower();
        return;
    }
    mdiArea->setActiveSubWindow(sub);
    sub->raise();
}

void TFrmQuarnTovka::FitFrameToForm(QMdiSubWindow *sub, QWidget *form)
{
    if (sub->widget() != form || form->minimumSize() != form->maximumSize())
        return;
    const QSize frame = form->size().grownBy(sub->contentsMargins());
    if (sub->size() == frame)
        return;
    sub->setFixedSize(frame);
    // The grown frame stays inside the work area where it fits; a frame wider or taller than
    // the work area starts at its edge, and the work area scrolls to the rest.
    const QSize area = mdiArea->viewport()->size();
    QPoint at = sub->pos();
    at.setX(qMax(0, qMin(at.x(), area.width() - frame.width())));
    at.setY(qMax(0, qMin(at.y(), area.height() - frame.height())));
    if (at != sub->pos())
        sub->move(at);
}

void TFrmQuarnTovka::UpdateWorkArea()
{
    const QSize area = mdiArea->viewport()->size();
    if (area.isEmpty())
        return;
    g_iClientWidth = area.width();
    g_iClientHeight = area.height();
    for (QMdiSubWindow *sub : mdiArea->subWindowList())
        if (fillsWorkArea(sub->widget()))
            sub->setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
}

void TFrmQuarnTovka::subWindowActivated(QMdiSubWindow *window)
{
    // The navigation window stays behind every work window, also when it is clicked.
    if (window && FlashForm && window->widget() == FlashForm) {
        window->setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
        window->lower();
    }
    if (window && window->widget() != FlashForm)
        return;
    // When a work window closes, the area hands the activation to the navigation window behind
    // everything (or to none), and the work window left in front would get no keys until it
    // is clicked. Once the close is over, the front work window gets the activation back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QApplication::activeWindow() != this)
                return;
            const QMdiSubWindow *active = mdiArea->activeSubWindow();
            if (active && active->widget() != FlashForm)
                return;
            const QList<QMdiSubWindow *> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
            for (auto it = stack.crbegin(); it != stack.crend(); ++it)
                if ((*it)->widget() != FlashForm && (*it)->isVisible() && !(*it)->isMinimized()) {
                    mdiArea->setActiveSubWindow(*it);
                    return;
                }
        },
        Qt::QueuedConnection);
}

QList<QMdiSubWindow *> TFrmQuarnTovka::arrangeableWindows() const
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !fillsWorkArea(sub->widget()))
            out.append(sub);
    return out;
}

void TFrmQuarnTovka::TileWorkWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : arrangeableWindows())
        if (!sub->isMinimized())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = windows[i];
        if (sub->isMaximized())
            sub->showNormal();
        // Horizontal tiling puts the windows one above the other, vertical side by side.
        if (orientation == Qt::Horizontal) {
            const int h = g_iClientHeight / n;
            sub->setGeometry(0, i * h, g_iClientWidth, h);
        } else {
            const int w = g_iClientWidth / n;
            sub->setGeometry(i * w, 0, w, g_iClientHeight);
        }
    }
}

void TFrmQuarnTovka::CascadeWorkWindows()
{
    const int step = 26;
    int i = 0;
    for (QMdiSubWindow *sub : arrangeableWindows()) {
        if (sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        sub->setGeometry(i * step, i * step, g_iClientWidth * 2 / 3, g_iClientHeight * 2 / 3);
        sub->raise();
        ++i;
    }
}

void TFrmQuarnTovka::fillWindowMenu()
{
    for (QAction *a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int number = 0;
    for (QMdiSubWindow *sub : windows) {
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(title));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.append(a);
    }
}
