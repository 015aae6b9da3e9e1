#include "MsgBox.h"

#include "HeldKey.h"
#include "KeysAhead.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <utility>

namespace mv {

namespace {

QMutex g_mutex;
DialogAnswerer g_answerer;
std::atomic<bool> g_questionKeptText{false};

DialogAnswerer currentAnswerer()
{
    QMutexLocker lock(&g_mutex);
    return g_answerer;
}

// A window can only be shown by a widget application on its own thread. Anywhere else
// (a plain program calling one of our libraries, a worker thread) nobody could answer,
// so the dialog is not shown and the safe answer is taken.
bool canShowWindows()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

int defaultAnswer(int buttons)
{
    switch (buttons) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

void logUnshown(const QString &caption, const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

QMessageBox::Icon toQtIcon(int icon)
{
    switch (icon & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonDef {
    int id;
    const char *text;
    QMessageBox::ButtonRole role;
};

QList<ButtonDef> buttonsFor(int buttons)
{
    // Chinese button texts, as users of the program expect.
    switch (buttons & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "确定", QMessageBox::AcceptRole}, {IDCANCEL, "取消", QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "中止", QMessageBox::RejectRole},
                {IDRETRY, "重试", QMessageBox::AcceptRole},
                {IDIGNORE, "忽略", QMessageBox::DestructiveRole}};
    case MB_YESNOCANCEL:
        return {{IDYES, "是", QMessageBox::YesRole}, {IDNO, "否", QMessageBox::NoRole}, {IDCANCEL, "取消", QMessageBox::RejectRole}};
    case MB_YESNO: return {{IDYES, "是", QMessageBox::YesRole}, {IDNO, "否", QMessageBox::NoRole}};
    case MB_RETRYCANCEL: return {{IDRETRY, "重试", QMessageBox::AcceptRole}, {IDCANCEL, "取消", QMessageBox::RejectRole}};
    default: return {{IDOK, "确定", QMessageBox::AcceptRole}};
    }
}

// Pixels a title bar takes beside its caption: the window manager's icon and buttons.
constexpr int kTitleBarRoom = 120;

// A box is as wide as its text; round a short one ("保存成功") the title bar would cut the
// caption. Room for the caption in the title bar's (bold) type beside the window manager's
// icon and buttons keeps it whole.
void keepCaptionWhole(QMessageBox &box, const QString &caption)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid || caption.isEmpty())
        return;
    QFont title = box.font();
    title.setBold(true);
    // The title bar shows the caption with the program's name after it, as Qt hands the
    // title to the window manager ("提示窗口 — Quarn原材料管理软件").
    QString shown = caption;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && program != caption)
        shown += QStringLiteral(" \u2014 ") + program;
    const int width = QFontMetrics(title).horizontalAdvance(shown) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
}

// Keys a fast typist sends on across a dialog land where they are meant. The window system
// hands a key to the window it takes for active, and a dialog takes the keyboard only some
// time after it is shown, the window it came from only some time after it closed: keys typed
// meanwhile would reach the window under the dialog (the number for the dialog typed into a
// field of the bill) or the dialog that has gone, and keys typed after its closing key would
// reach the window before the caller has done what the dialog was for. While the dialog is
// up, a key reaching the window it came from goes to the dialog's control (none to a
// refusal). From its closing key on, the keys typed ahead wait (KeysAhead.h), those reaching
// the dialog or the window it came from among them, and once the caller has done its work (a
// bill called up, the editor placed) the window it came from takes the keyboard back and they
// go on, in order. A question (a box with a choice) takes only the keys that answer it: a
// character typed while it is up (the name typed on after the code it asks about) is kept
// for the field it was typed for, and goes on there, first, once the question is answered.
// A blank right after such a character is part of the text typed on ("Room 9"); a blank typed
// first, or after a key for the box (Tab), presses the button that has the focus.
class TDialogKeys : public QObject {
public:
    TDialogKeys(QWidget *dialog, QWidget *owner, bool question = false)
        : m_dialog(dialog), m_owner(owner ? owner->window() : QApplication::activeWindow()), m_question(question)
    {
        if (m_dialog && m_owner && m_owner != m_dialog)
            qApp->installEventFilter(this);
    }
    ~TDialogKeys() override
    {
        qApp->removeEventFilter(this);
        if (m_shown && m_owner && m_owner->isVisible())
            QApplication::setActiveWindow(m_owner);
        // Kept keys of a question that closed unseen here go on all the same.
        HoldKeysTypedBefore(std::exchange(m_kept, {}));
        if (m_holding)
            ReleaseKeysAhead();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && watched == m_dialog)
            m_shown = true;
        // The dialog closing: the window it came from is let go of before the dialog's window
        // is taken down, and the keyboard goes back to it then, so that no key typed meanwhile
        // finds the keyboard with no window.
        if (m_shown && !m_holding && m_dialog && m_dialog->isHidden()
            && ((type == QEvent::WindowUnblocked && watched == m_owner) || (type == QEvent::Hide && watched == m_dialog))) {
            m_holding = true;
            HoldKeysAhead();
            HoldKeysTypedBefore(std::exchange(m_kept, {}));
            PassKeyboardBack(m_dialog, m_owner);
        }
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !m_dialog || !m_shown)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || QApplication::activePopupWidget())
            return false;
        const HeldKey key = HeldKey::of(static_cast<QKeyEvent *>(event));
        if ((widget->window() == m_owner || widget->window() == m_dialog) && m_dialog->isVisible() && m_question && !IsRefusal(m_dialog)) {
            if (TypesText(key) || (m_typingOn && typesBlank(key))) {
                m_kept.append(key);
                if (key.type == QEvent::KeyPress)
                    m_keptText = m_typingOn = true;
                return true;
            }
            // A key for the box (Tab to a button): a blank after it presses that button.
            if (key.type == QEvent::KeyPress)
                m_typingOn = false;
        }
        if (widget->window() == m_owner && m_dialog->isVisible()) {
            // A refusal takes no key typed ahead: the user has not read it yet.
            if (!IsRefusal(m_dialog))
                key.sendTo(KeyControl(m_dialog));
            return true;
        }
        if ((widget->window() == m_dialog || widget->window() == m_owner) && !m_dialog->isVisible()) {
            HoldKeyAhead(key);
            return true;
        }
        return false;
    }

public:
    // The question kept characters typed while it was up.
    bool keptText() const { return m_keptText; }

private:
    // A blank typed without Ctrl, Alt or Meta: the key that presses a box's focused button,
    // unless it follows characters typed on.
    static bool typesBlank(const HeldKey &key)
    {
        return !(key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && key.text == QStringLiteral(" ");
    }

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
    bool m_question = false;
    bool m_shown = false;
    bool m_holding = false;
    bool m_keptText = false; // a character typed on was kept (a press, not only a release)
    bool m_typingOn = false; // the last key pressed was such a character: a blank is text
    QList<HeldKey> m_kept;   // a question's keys typed for the window it came from
};

} // namespace

DialogAnswerer setDialogAnswerer(DialogAnswerer answerer)
{
    QMutexLocker lock(&g_mutex);
    DialogAnswerer previous = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return previous;
}

bool hasDialogAnswerer()
{
    QMutexLocker lock(&g_mutex);
    return bool(g_answerer);
}

bool QuestionKeptText()
{
    return g_questionKeptText;
}

int messageBox(const QString &text, const QString &caption, int buttons, int icon, QWidget *owner)
{
    // A question keeps the keys typed while it is up for the window they were typed for.
    const bool question = buttonSet(buttons) != MB_OK;
    g_questionKeptText = false;
    if (auto answerer = currentAnswerer()) {
        DialogRequest req;
        req.kind = DialogKind::MessageBox;
        req.caption = caption;
        req.text = text;
        req.buttons = buttons;
        req.icon = icon;
        req.owner = owner;
        // No key answers a question answered from code: every key typed meanwhile waits until
        // the caller has done what the answer asked for.
        struct THold {
            bool on;
            explicit THold(bool hold) : on(hold)
            {
                if (on)
                    HoldKeysAhead();
            }
            ~THold()
            {
                if (on)
                    ReleaseKeysAhead();
            }
        } hold(question);
        const int code = answerer(req).code;
        // Every key typed meanwhile waits: what types a character was typed while it was up.
        g_questionKeptText = question && KeysAheadTypeText();
        return code;
    }
    if (!canShowWindows()) {
        logUnshown(caption, text);
        return defaultAnswer(buttons & 0x0F);
    }
    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::NoButton, owner);
    QMap<QAbstractButton *, int> ids;
    const int defaultIndex = (buttons >> 8) & 0x0F;
    int index = 0;
    for (const ButtonDef &def : buttonsFor(buttons)) {
        QPushButton *b = box.addButton(QString::fromUtf8(def.text), def.role);
        ids.insert(b, def.id);
        if (index++ == defaultIndex || ids.size() == 1)
            box.setDefaultButton(b);
    }
    keepCaptionWhole(box, caption);
    // A notice that stops what was asked for, said with OK alone: keys typed ahead do not
    // answer it.
    if (buttonSet(buttons) == MB_OK
        && ((icon & 0xF0) == MB_ICONERROR || (icon & 0xF0) == MB_ICONWARNING || caption == QStringLiteral("错误")))
        MarkRefusal(&box);
    {
        const TDialogKeys keys(&box, owner, question);
        box.exec();
        g_questionKeptText = keys.keptText();
    }
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && ids.contains(clicked))
        return ids.value(clicked);
    return defaultAnswer(buttons & 0x0F);
}

void showInfo(const QString &text, const QString &caption, QWidget *owner)
{
    messageBox(text, caption, MB_OK, MB_ICONINFORMATION, owner);
}

void showError(const QString &text, const QString &caption, QWidget *owner)
{
    messageBox(text, caption, MB_OK, MB_ICONERROR, owner);
}

void showWarning(const QString &text, const QString &caption, QWidget *owner)
{
    messageBox(text, caption, MB_OK, MB_ICONWARNING, owner);
}

bool askYesNo(const QString &text, const QString &caption, QWidget *owner)
{
    return messageBox(text, caption, MB_YESNO, MB_ICONQUESTION, owner) == IDYES;
}

int execDialog(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // A dialog a test runs itself (answering through its own loop) meets the keys as on a
    // desktop.
    const TDialogKeys keys(dialog, dialog->parentWidget());
    if (auto answerer = currentAnswerer()) {
        DialogRequest req;
        req.kind = DialogKind::Modal;
        req.caption = dialog->windowTitle();
        req.owner = dialog->parentWidget();
        req.dialog = dialog;
        int code = answerer(req).code;
        dialog->setResult(code);
        return code;
    }
    if (!canShowWindows()) {
        logUnshown(dialog->windowTitle(), QStringLiteral("(dialog not shown)"));
        return QDialog::Rejected;
    }
    return dialog->exec();
}

namespace {

QString askThroughSeam(DialogKind kind, QWidget *owner, const QString &caption, const QString &text, const QString &initial,
                       const QStringList &options, bool *ok, const std::function<QString(bool *)> &show)
{
    if (auto answerer = currentAnswerer()) {
        DialogRequest req;
        req.kind = kind;
        req.caption = caption;
        req.text = text;
        req.owner = owner;
        req.initial = initial;
        req.options = options;
        req.buttons = MB_OKCANCEL;
        DialogReply reply = answerer(req);
        bool accepted = reply.code == IDOK || reply.code == IDYES || reply.code == QDialog::Accepted;
        if (ok)
            *ok = accepted;
        return accepted ? reply.text : QString();
    }
    if (!canShowWindows()) {
        logUnshown(caption, text);
        if (ok)
            *ok = false;
        return QString();
    }
    bool accepted = false;
    QString result = show(&accepted);
    if (ok)
        *ok = accepted;
    return accepted ? result : QString();
}

} // namespace

QString askOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askThroughSeam(DialogKind::OpenFile, owner, caption, filter, dir, {}, nullptr, [&](bool *ok) {
        QString f = QFileDialog::getOpenFileName(owner, caption, dir, filter);
        *ok = !f.isEmpty();
        return f;
    });
}

QString askSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    return askSaveFileName(owner, caption, dir, filter, true);
}

QString askSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter, bool confirmOverwrite)
{
    return askThroughSeam(DialogKind::SaveFile, owner, caption, filter, dir, {}, nullptr, [&](bool *ok) {
        const QFileDialog::Options options = confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        QString f = QFileDialog::getSaveFileName(owner, caption, dir, filter, nullptr, options);
        *ok = !f.isEmpty();
        return f;
    });
}

QString askFolder(QWidget *owner, const QString &caption, const QString &dir)
{
    return askThroughSeam(DialogKind::Folder, owner, caption, QString(), dir, {}, nullptr, [&](bool *ok) {
        QString f = QFileDialog::getExistingDirectory(owner, caption, dir);
        *ok = !f.isEmpty();
        return f;
    });
}

QString askText(QWidget *owner, const QString &caption, const QString &prompt, const QString &initial, bool *ok)
{
    return askThroughSeam(DialogKind::Text, owner, caption, prompt, initial, {}, ok, [&](bool *accepted) {
        return QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, initial, accepted);
    });
}

QString askItem(QWidget *owner, const QString &caption, const QString &prompt, const QStringList &items, int current, bool *ok)
{
    return askThroughSeam(DialogKind::Item, owner, caption, prompt, items.value(current), items, ok,
                          [&](bool *accepted) { return QInputDialog::getItem(owner, caption, prompt, items, current, false, accepted); });
}

} // namespace mv
