// Message boxes and modal dialogs, with one seam through which tests answer them.
//
// Every message box of the program goes through messageBox(); every modal dialog goes
// through execDialog(), and the standard file, folder and text prompts through the ask*()
// routines. When an answerer is installed (tests do that), nothing is shown: the answerer
// sees the request and returns the answer.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QDialog;

namespace mv {

// Buttons and results keep the numbers of the platform the program came from, because
// routines compare and store them.
enum MsgButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_RETRYCANCEL = 5 };
enum MsgIcon { MB_ICONNONE = 0, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum MsgResult { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
// MB_ICONSTOP and MB_ICONHAND are the error icon under other names.
constexpr int MB_ICONSTOP = MB_ICONERROR;
// Added to the buttons: which button is the default (the first when none is given).
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
// The button set of a buttons value, without the default-button flags.
constexpr int buttonSet(int buttons)
{
    return buttons & 0x0F;
}

enum class DialogKind {
    MessageBox, // messageBox(): caption, text, buttons, icon
    Modal,      // execDialog(): dialog set, caption is its window title
    OpenFile,   // askOpenFileName(): text is the filter, answer is a path
    SaveFile,   // askSaveFileName()
    Folder,     // askFolder()
    Text,       // askText(): text is the prompt, answer is the typed text
    Item        // askItem(): options hold the choices, answer is the chosen one
};

struct DialogRequest {
    DialogKind kind = DialogKind::MessageBox;
    QString caption;
    QString text;
    int buttons = MB_OK;
    int icon = MB_ICONNONE;
    QWidget *owner = nullptr;
    QDialog *dialog = nullptr; // Modal only: the dialog, set up and ready to run
    QString initial;           // file, folder, text: proposed value
    QStringList options;       // Item: the choices
};

struct DialogReply {
    int code = IDCANCEL; // message box: IDxx; Modal: QDialog::Accepted/Rejected;
                         // prompts: IDOK or IDCANCEL
    QString text;        // prompts: the answer
};

using DialogAnswerer = std::function<DialogReply(const DialogRequest &)>;

// Installs an answerer for every following dialog; an empty function removes it.
// Returns the answerer that was installed before.
DialogAnswerer setDialogAnswerer(DialogAnswerer answerer);
bool hasDialogAnswerer();

// Shows a message box; returns the IDxx of the button pressed.
int messageBox(const QString &text, const QString &caption, int buttons, int icon, QWidget *owner = nullptr);

// Whether the last question (a box with a choice) kept characters typed while it was up:
// they go on to the window it was asked for once its caller is done. A caller whose step the
// answer stopped still takes the user to the field they were typed for, so that none is lost.
bool QuestionKeptText();

// The common shapes.
void showInfo(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *owner = nullptr);
void showError(const QString &text, const QString &caption = QStringLiteral("错误"), QWidget *owner = nullptr);
void showWarning(const QString &text, const QString &caption = QStringLiteral("警告"), QWidget *owner = nullptr);
// Yes/No with the question icon; true for Yes.
bool askYesNo(const QString &text, const QString &caption = QStringLiteral("询问"), QWidget *owner = nullptr);

// Runs a modal dialog; returns QDialog::Accepted or QDialog::Rejected (or the code the
// dialog ended with through done()).
int execDialog(QDialog *dialog);

// Standard prompts; an empty result means cancelled.
QString askOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter);
QString askSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter);
// The same, replacing an existing file without asking when confirmOverwrite is false.
QString askSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter, bool confirmOverwrite);
QString askFolder(QWidget *owner, const QString &caption, const QString &dir);
// ok (optional) tells a cancel from an empty answer.
QString askText(QWidget *owner, const QString &caption, const QString &prompt, const QString &initial = QString(), bool *ok = nullptr);
QString askItem(QWidget *owner, const QString &caption, const QString &prompt, const QStringList &items, int current = 0,
                bool *ok = nullptr);

} // namespace mv
