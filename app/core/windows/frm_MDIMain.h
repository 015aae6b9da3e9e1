// The main window "Quarn原材料管理软件": the MDI frame with the main menu, the tool bar, the
// status bar and the work area in which every work window opens. Its first activation runs
// the start-up (navigation window, database, data version, column upgrade, login).
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
struct TMainMenuItem;

class TFrmQuarnTovka : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmQuarnTovka(QWidget *parent = nullptr);
    ~TFrmQuarnTovka() override;

    QMdiArea *mdiArea;
    QToolBar *clbMain; // the cool bar: one bar across the top holding the tool buttons
    QToolBar *tlbMain; // the flat tool bar of captioned buttons (the cool bar's one band)
    QStatusBar *stbMain;
    QLabel *StatusPanels[4];
    QMenuBar *mnuMain;
    QList<QAction *> aclMain; // every action: menu commands and the unshown ones

    // Operations other parts of the program call.
    void RefreshStatusBar();
    // Closes every work window but the navigation; false when one stayed open (its close
    // question answered No). Every window is asked first and none closes unless all agree,
    // so a refusal leaves the work area as it was.
    bool CloseWorkWindows();
    void LoginIfNeeded();
    void EndWork();
    QString GetActionRightCode(QObject *sender) const;

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void StartMyWorkActionUpdate();
    void EndMyWorkActionUpdate();
    void ChangePassWordActionUpdate();
    void ReConnectedActionUpdate();
    void N159Click();
    void N160Click();
    void N161Click();
    void ExitActionExecute();
    // "请确认是否退出系统？": true when the user answers OK.
    bool ConfirmExit();
    // Closes without the question: the program is ending anyway (asked to end by a start-up
    // step, or a test tearing down).
    void CloseWithoutQuestion()
    {
        m_exitConfirmed = true;
        close();
    }
    // The execute handler of every action: the right code by caption, then the opener of
    // the command (or the main window's own routine).
    void ActionExecute(QAction *action);
    // Re-evaluates what depends on the state of the program: the operator commands and the
    // commands whose openers are registered. Runs whenever the program is idle.
    void UpdateActions();

    QAction *ActionByName(const QString &name) const;
    // The action or plain menu item with this caption (blanks count); nullptr when none.
    QAction *ActionByCaption(const QString &caption) const;
    QToolButton *ToolButtonByCaption(const QString &caption) const;
    QMenu *WindowMenu() const { return m_windowMenu; }
    bool StartupDone() const { return m_startupDone; }
    // The last step of the start-up: later activations do nothing. A window that takes over
    // an open database (a test, a tool) calls it instead of running the start-up.
    void RemoveActivationHandler() { m_startupDone = true; }

    // Places a work window in the work area (or brings it to the front).
    void ShowMDIChild(QWidget *form);
    QMdiSubWindow *SubWindowOf(const QWidget *form) const;
    // The fixed frame around a form of fixed size, after the form changed its size.
    void FitFrameToForm(QMdiSubWindow *sub, QWidget *form);
    // The work area's size into the settings; the windows that fill it follow.
    void UpdateWorkArea();
    void TileWorkWindows(Qt::Orientation orientation);
    void CascadeWorkWindows();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    QAction *makeAction(const TMainMenuItem &item, QObject *owner);
    void runOwnCommand(const QString &name, QAction *action);
    void plainItemTriggered(const QString &name);
    void fillWindowMenu();
    void subWindowActivated(QMdiSubWindow *window);
    QList<QMdiSubWindow *> arrangeableWindows() const;

    QHash<QString, QAction *> m_actions;
    QList<QToolButton *> m_toolButtons;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    bool m_startupDone = false;
    bool m_shown = false;
    bool m_exitConfirmed = false;
    int m_exposeWaits = 0;
};

// The one main window of the program.
extern QPointer<TFrmQuarnTovka> FrmQuarnTovka;

// Marks a work window that always fills the work area without a frame.
void SetFillsWorkArea(QWidget *form);
// Shows a work window in the main window's work area, bringing an open one to the front;
// without a main window (a tool, a test) the window shows on its own.
void ShowWorkWindow(QWidget *form);
// Closes a work window the way its user does: its close handler runs, then it goes.
void CloseWorkWindow(QWidget *form);
