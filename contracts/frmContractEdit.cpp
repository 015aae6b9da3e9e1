/*
 * Edits one contract in two documents: rtbEdit holds the contract as stored, and rtbEdit1 shows a
 * visible copy the user works in. The control catches keys, paste, drops and input-method text and
 * passes them to the model, which knows the entry areas and answers with a caret position,
 * negative when there is none to set. The caller sets the connection, operator and contract id
 * before FormLoad. Saving and exporting take rtbEdit, printing and preview take the visible copy.
 * done asks about unsaved changes, then gives up the claim and ends the previews.
 */
#include "frmContractEdit.h"

#include "ContractStore.h"
#include "MsgBox.h"
#include "PageArea.h"
#include "WindowParts.h"
#include "RichTextBars.h"
#include "Rtf.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace dorvell {

// ---- ContractTextEdit ----

ContractTextEdit::ContractTextEdit(QWidget *parent) : QTextEdit(parent)
{
    // Read-only to the control: what the user types reaches the text only through the model.
    setReadOnly(true);
    // setReadOnly chooses interaction flags and the input-method attribute itself, so both are set
    // after it. Keyboard selection keeps a caret visible in the read-only text.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAcceptDrops(true);
    // An undo by the control would change the visible copy without the model knowing.
    setUndoRedoEnabled(false);
}

// characterCount includes the closing paragraph mark, so the last valid position is one less:
// "abc" counts 4 and allows 0 to 3. Out-of-range carets are pulled to the nearest end, and setting
// the position drops the selection.
void ContractTextEdit::placeCaret(int caret)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, caret, document()->characterCount() - 1));
    setTextCursor(c);
}

// The one way text enters the visible copy from this control. Without a selection both bounds are
// the caret, so the text is inserted; an empty text deletes the selection. A negative caret from
// the model means refusal, and then neither the caret moves nor areaChanged is sent.
bool ContractTextEdit::InsertText(const QString &text)
{
    if (!model)
        return false;
    const QTextCursor c = textCursor();
    const int caret = model->ReplaceInView(c.selectionStart(), c.selectionEnd(), text);
    if (caret < 0)
        return false;
    placeCaret(caret);
    emit areaChanged();
    return true;
}

// Takes the clipboard's plain text, so formatting from another program does not come along.
void ContractTextEdit::Paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        InsertText(data->text());
}

// The area is checked before copying, so a cut that would be refused leaves the clipboard as it
// was.
void ContractTextEdit::Cut()
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection() || !model || !model->RangeInArea(c.selectionStart(), c.selectionEnd()))
        return;
    copy();
    InsertText(QString());
}

// Offers the key first to the model, then as typed text, and last to the read-only base class.
// Paste and Cut are caught ahead of the table because the base would not carry them out here.
void ContractTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (!model || !model->hasAreas()) {
        // A contract without areas is wholly protected: only moving and copying.
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        Cut();
        return;
    }
    using K = ContractEditModel::Key;
    const struct {
        int qt;
        K key;
    } keys[] = {{Qt::Key_Left, K::Left},           {Qt::Key_Right, K::Right},   {Qt::Key_Up, K::Up},
                {Qt::Key_PageUp, K::PageUp},       {Qt::Key_Down, K::Down},     {Qt::Key_PageDown, K::PageDown},
                {Qt::Key_Backspace, K::Backspace}, {Qt::Key_Delete, K::Delete}, {Qt::Key_Return, K::Enter},
                {Qt::Key_Enter, K::Enter}};
    // Shift or Ctrl turns an arrow key into a selection or a word move, which the control does
    // itself. Backspace and Delete still go to the model then, because they change text.
    const bool moving = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    for (const auto &k : keys) {
        if (event->key() != k.qt)
            continue;
        if (moving && k.key != K::Backspace && k.key != K::Delete)
            break; // selecting and word moves stay the control's
        const QTextCursor c = textCursor();
        const ContractEditModel::KeyResult r = model->KeyPress(k.key, c.position(), c.selectionStart(), c.selectionEnd());
        // Leaving the loop lets the key go on to the typed-text test and then to the base class.
        if (!r.handled)
            break;
        // The model can handle a key without moving the caret; it then returns a negative one.
        if (r.caret >= 0)
            placeCaret(r.caret);
        if (k.key == K::Backspace || k.key == K::Delete)
            emit areaChanged();
        return;
    }
    const QString text = event->text();
    // isPrint keeps out keys whose text is a control character, such as Tab or Escape, and the
    // modifier test keeps shortcuts from being typed as letters.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        InsertText(text);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Takes finished text only; a composition still in progress is not drawn in the text. The base
// class is not called, as the commit has already gone through the model.
void ContractTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        InsertText(event->commitString());
    event->accept();
}

QVariant ContractTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A read-only control turns input methods off; the areas still take their text.
    if (query == Qt::ImEnabled)
        return model && model->hasAreas();
    return QTextEdit::inputMethodQuery(query);
}

// The base class runs first so that the selection is final when the model sees it. The model may
// then move the caret, which also drops the selection.
void ContractTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (!model)
        return;
    const QTextCursor c = textCursor();
    const int caret = model->Click(c.selectionStart(), c.selectionEnd());
    if (caret >= 0)
        placeCaret(caret);
}

// A read-only QTextEdit refuses drags, so this handler and the two after it replace the base
// versions instead of calling them.
void ContractTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void ContractTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void ContractTextEdit::dropEvent(QDropEvent *event)
{
    // A drop is a copy into the area under the pointer; its source stays as it was.
    setTextCursor(cursorForPosition(event->position().toPoint()));
    // InsertText works at the cursor, which the line above has just moved to the pointer, so an
    // earlier selection is not replaced. Reporting a copy keeps the source program from deleting
    // its text as after a move.
    if (event->mimeData()->hasText() && InsertText(event->mimeData()->text()))
        event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Ignoring the event keeps the control's standard menu from opening and passes the click on to the
// parent.
void ContractTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}

// ---- frmContractEdit ----

frmContractEdit::frmContractEdit(QWidget *parent) : QDialog(parent), model(&rtbEdit, nullptr)
{
    setObjectName(QStringLiteral("frmContractEdit"));
    setWindowTitle(QStringLiteral("合同编辑器"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    rtbEdit1 = new ContractTextEdit;
    rtbEdit1->setObjectName(QStringLiteral("rtbEdit1"));
    // The visible document exists only from here on, so the model is made a second time with both.
    // Assigning over the member keeps its address, which the control stores next.
    model = ContractEditModel(&rtbEdit, rtbEdit1->document());
    rtbEdit1->model = &model;

    tlbMenu1 = new QToolBar(this);
    tlbMenu1->setObjectName(QStringLiteral("tlbMenu1"));
    tlbMenu1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const char *const buttons[][2] = {{"保存", "KeySave"},    {"填值", "KeyCheckValue"}, {"模版", "KeyTemplate"},
                                      {"导入", "KeyInput"},   {"导出", "KeyOutput"},     {"页面", "KeyPrintSet"},
                                      {"预览", "KeyPreview"}, {"打印", "KeyPrint"},      {"退出", "Exit"}};
    for (const auto &b : buttons) {
        QAction *a = tlbMenu1->addAction(QString::fromUtf8(b[0]));
        const QString key = QString::fromLatin1(b[1]);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }
    Button(QStringLiteral("KeyInput"))->setEnabled(false); // a contract is filled in, not imported
    tlbMenuFont = new QToolBar(this);
    tlbMenuFont->setObjectName(QStringLiteral("tlbMenuFont"));
    tlbMenuStyle = new QToolBar(this);
    tlbMenuStyle->setObjectName(QStringLiteral("tlbMenuStyle"));
    tlbMenuStyle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bars = new RichTextBars(this, tlbMenuFont, tlbMenuStyle,
                            {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("|"), QStringLiteral("KeyTop"),
                             QStringLiteral("KeyBottom"), QStringLiteral("|"), QStringLiteral("Color")});
    bars->setTarget(rtbEdit1);
    // Styles change an area's characters only; the document takes them at once.
    bars->canApply = [this] {
        // Until a contract has loaded no rule applies. Afterwards a style needs a selection that
        // lies in an area; a bare caret is not enough.
        if (!bLoaded)
            return true;
        const QTextCursor c = rtbEdit1->textCursor();
        return c.hasSelection() && model.RangeInArea(c.selectionStart(), c.selectionEnd());
    };
    connect(bars, &RichTextBars::applied, this, [this] {
        // The bars format the visible copy, so the model is told to take the change over. While
        // loading there is nothing to take.
        if (bLoaded)
            model.SyncCurrentArea();
    });
    PICBack = new PageArea(rtbEdit1, this);

    LayOutEditor(this, tlbMenu1, {tlbMenuFont, tlbMenuStyle}, PICBack);
}

// Covers a window destroyed without passing through done; the flag keeps the previews from being
// ended twice.
frmContractEdit::~frmContractEdit()
{
    if (!m_terminated) {
        m_terminated = true;
        EndPreviewsOfWindow();
    }
}

QAction *frmContractEdit::Button(const QString &key) const
{
    return findChild<QAction *>(key);
}

// The font boxes are filled while bLoaded is still false, so a style signal raised by the filling
// is not synced into the document. ShowDocument runs even when loading failed.
void frmContractEdit::FormLoad()
{
    PlaceOnStart(this, start);
    bars->FillFontNames();
    bars->FillFontSizes();
    LoadContract();
    ShowDocument();
    rtbEdit1->verticalScrollBar()->setValue(0);
}

// bLoaded is cleared first and set only at the very end, so each early return leaves the window
// marked as not loaded. done relies on that and asks about saving only for a loaded contract.
bool frmContractEdit::LoadContract()
{
    bLoaded = false;
    if (!gcnCM)
        return false;
    const ContractRecord c = ContractStore(*gcnCM).LoadContract(iContractID);
    if (!c.ok || !c.found) {
        // The store's reason is added when the read failed; a contract that was merely not found
        // has none to show.
        Warn(this, QStringLiteral("载入合同文本出错，请关闭后重新打开。") + (c.ok ? QString() : QStringLiteral("\n") + c.message));
        return false;
    }
    page = c.page;
    PICBack->setPage(page);
    sContractName = c.templateName;
    sPartyA = c.partyA;
    sPartyB = c.partyB;
    sContractDate = ContractDateText(c.date);
    setWindowTitle(QStringLiteral("合同文本编辑器    正在编辑合同：") + c.templateName);
    rtbEdit.clear();
    QString error;
    // An empty stored body is a blank contract, not an error, so it skips the parser and leaves
    // the cleared document.
    if (!c.body.isEmpty() && !mv::rtfToDocument(c.body, &rtbEdit, &error)) {
        Warn(this, QStringLiteral("载入合同文本出错，请关闭后重新打开。\n") + error);
        return false;
    }
    bLoaded = true;
    return true;
}

void frmContractEdit::ShowDocument()
{
    const int caret = model.ShowDocument();
    QTextCursor c(rtbEdit1->document());
    c.setPosition(caret);
    rtbEdit1->setTextCursor(c);
}

void frmContractEdit::ButtonClick(const QString &key)
{
    if (key == QStringLiteral("KeySave"))
        SaveContract();
    else if (key == QStringLiteral("KeyCheckValue"))
        FillValues();
    else if (key == QStringLiteral("KeyTemplate"))
        UpdateFromTemplate();
    else if (key == QStringLiteral("KeyOutput"))
        ExportContract();
    else if (key == QStringLiteral("KeyPrintSet"))
        ShowPrinterSetup();
    else if (key == QStringLiteral("KeyPreview"))
        PreviewContract();
    else if (key == QStringLiteral("KeyPrint"))
        PrintContract();
    else if (key == QStringLiteral("Exit"))
        reject();
}

bool frmContractEdit::SaveContract()
{
    if (!gcnCM)
        return false;
    // Writes rtbEdit, not the visible copy. bModified is cleared only after the store accepts, so
    // after a refused save closing still asks.
    const HeaderResult r = ContractStore(*gcnCM).SaveContract(iContractID, gsOperator, page, mv::documentToRtf(&rtbEdit));
    if (!r.ok) {
        Warn(this, r.message);
        return false;
    }
    model.bModified = false;
    return true;
}

void frmContractEdit::FillValues()
{
    const int caret = model.FillAreaValues(sContractName, sPartyA, sPartyB, sContractDate);
    QTextCursor c(rtbEdit1->document());
    c.setPosition(caret);
    rtbEdit1->setTextCursor(c);
}

// Replaces the text in the window and writes nothing to the database; that waits for a save. The
// body is first parsed into a throwaway document, so a damaged template leaves the present page
// and text untouched.
void frmContractEdit::UpdateFromTemplate()
{
    const TemplateRecord t = ContractStore(*gcnCM).TemplateOfContract(iContractID);
    QTextDocument loaded;
    QString error;
    // Page and text change together, and only once the template's text has loaded.
    if (!t.ok || !t.found || !t.pageComplete || (!t.body.isEmpty() && !mv::rtfToDocument(t.body, &loaded, &error))) {
        Warn(this, QStringLiteral("更新模板失败。"));
        return;
    }
    page = t.page;
    PICBack->setPage(page);
    if (t.body.isEmpty())
        rtbEdit.clear();
    else
        mv::rtfToDocument(t.body, &rtbEdit);
    ShowDocument();
    rtbEdit1->verticalScrollBar()->setValue(0);
    rtbEdit1->setFocus();
}

void frmContractEdit::ExportContract()
{
    // Name, parties and date joined by underscores: Lease, North and South give a proposal
    // starting Lease_North_South_.
    ExportRtf(this, sContractName + QLatin1Char('_') + sPartyA + QLatin1Char('_') + sPartyB + QLatin1Char('_') + sContractDate, &rtbEdit);
}

void frmContractEdit::ShowPrinterSetup()
{
    ShowPrinterSetupOver(this);
}

void frmContractEdit::PreviewContract()
{
    // Taken from the visible copy, so unsaved entries appear too.
    StartPrintProgramForPage(sContractName, mv::documentToRtf(rtbEdit1->document()), kPreviewSwitch, page);
}

void frmContractEdit::PrintContract()
{
    StartPrintProgramForPage(sContractName, mv::documentToRtf(rtbEdit1->document()), kPrintSwitch, page);
}

void frmContractEdit::ReleaseEditClaim()
{
    if (gcnCM)
        ContractStore(*gcnCM).ReleaseEditClaim(iContractID, gsOperator);
}

// Each return before the base call keeps the window open: on Cancel, and on Yes when the save
// fails. The claim is released after the save, because saving is checked against it, and the
// previews end only once closing is certain.
void frmContractEdit::done(int result)
{
    if (bLoaded) {
        if (model.bModified) {
            const int answer = mv::messageBox(QStringLiteral("合同已经修改，是否需要保存？"), QStringLiteral("提示"), mv::MB_YESNOCANCEL,
                                              mv::MB_ICONNONE, this);
            if (answer == mv::IDCANCEL)
                return;
            if (answer == mv::IDYES && !SaveContract())
                return;
        }
        ReleaseEditClaim();
    }
    if (!m_terminated) {
        m_terminated = true;
        EndPreviewsOfWindow();
    }
    QDialog::done(result);
}

} // namespace dorvell
