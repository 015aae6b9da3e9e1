/*
 * Edits one template as a QTextEdit document in memory and exchanges it with the store as RTF. The
 * caller fills the public fields, calls FormLoad and then runs the dialog. Toolbar clicks lead to
 * command methods that work on the text and caret. Two flags carry the state: ready holds back the
 * change and caret handlers during loading, and modified records edits not yet saved. Closing
 * passes through done, where CanClose settles unsaved changes and gives the lock back before the
 * previews are ended.
 */
#include "frmTemplateEdit.h"

#include "ContractStore.h"
#include "EntryArea.h"
#include "Gbk.h"
#include "MsgBox.h"
#include "PageArea.h"
#include "WindowParts.h"
#include "RichTextBars.h"
#include "Rtf.h"
#include "frmPageSet.h"
#include "frmTemplateManagement.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvell {

namespace {

QToolBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QToolBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The key becomes the object name by which Button finds the action later, so keys must stay unique
// within the window.
QAction *addButton(QToolBar *b, const char *caption, const char *key)
{
    QAction *a = b->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(key));
    return a;
}

} // namespace

frmTemplateEdit::frmTemplateEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateEdit"));
    setWindowTitle(QStringLiteral("模版编辑器"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    tlbMenu1 = bar(this, "tlbMenu1");
    const char *const first[][2] = {{"保存", "KeySave"},
                                    {"|", ""},
                                    {"模版", "KeyTemplate"},
                                    {"导入", "KeyInput"},
                                    {"|", ""},
                                    {"导出", "KeyOutput"},
                                    {"|", ""},
                                    {"页面", "KeyPaper"},
                                    {"预览", "KeyPreview"},
                                    {"打印", "KeyPrint"},
                                    {"|", ""},
                                    {"退出", "Exit"}};
    // An empty key, as in {"|", ""}, makes a separator; the other rows hand their key to
    // ButtonClick.
    for (const auto &b : first) {
        if (b[1][0] == 0) {
            tlbMenu1->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b[1]);
        connect(addButton(tlbMenu1, b[0], b[1]), &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }
    tlbMenuFont = bar(this, "tlbMenuFont");
    tlbMenuStyle = bar(this, "tlbMenuStyle");
    bars = new RichTextBars(this, tlbMenuFont, tlbMenuStyle,
                            {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("UnderLine"), QStringLiteral("|"),
                             QStringLiteral("AlignLeft"), QStringLiteral("AlignCenter"), QStringLiteral("AlignRight"), QStringLiteral("|"),
                             QStringLiteral("KeyTop"), QStringLiteral("KeyBottom"), QStringLiteral("|"), QStringLiteral("Color")});
    tlbMenuControl = bar(this, "tlbMenuControl");
    QAction *start = addButton(tlbMenuControl, "录入", "KeyStart");
    start->setToolTip(QStringLiteral("设置合同录入点"));
    auto *kinds = new QMenu(tlbMenuControl);
    // ButtonClick walks the same four entries to resolve a key, so both loops must change together
    // if AreaKinds grows.
    for (int i = 0; i < 4; ++i) {
        const AreaKindItem &k = AreaKinds()[i];
        QAction *item = kinds->addAction(QString::fromUtf8(k.caption));
        item->setObjectName(QString::fromLatin1(k.key));
        const int bit = k.bit;
        connect(item, &QAction::triggered, this, [this, bit] { AreaCommand(bit); });
    }
    start->setMenu(kinds);
    if (auto *button = qobject_cast<QToolButton *>(tlbMenuControl->widgetForAction(start)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(start, &QAction::triggered, this, [this] { AreaCommand(0); });
    tlbMenuControl->addSeparator();
    QAction *fixed = addButton(tlbMenuControl, "定长", "KeyFixLength");
    fixed->setToolTip(QStringLiteral("固定输入长度"));
    QAction *line = addButton(tlbMenuControl, "划线", "KeyPrintLine");
    line->setToolTip(QStringLiteral("合同打印下划线"));
    for (QAction *a : {fixed, line}) {
        a->setCheckable(true);
        a->setEnabled(false);
    }
    // A click emits triggered but setChecked does not, so UpdateFlagButtons can set the check
    // marks without running the command again.
    connect(fixed, &QAction::triggered, this, [this] { FlagCommand(AreaFixedLength); });
    connect(line, &QAction::triggered, this, [this] { FlagCommand(AreaPrintLine); });

    rtbEdit = new QTextEdit;
    rtbEdit->setObjectName(QStringLiteral("rtbEdit"));
    rtbEdit->setAcceptRichText(false); // pasted text comes without foreign formatting
    bars->setTarget(rtbEdit);
    PICBack = new PageArea(rtbEdit, this);
    // contentsChanged also fires for formatting and for text put in by code; the ready test keeps
    // the initial load from counting as an edit.
    connect(rtbEdit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (ready)
            modified = true;
    });
    connect(rtbEdit, &QTextEdit::cursorPositionChanged, this, [this] {
        if (ready)
            UpdateFlagButtons();
    });

    LayOutEditor(this, tlbMenu1, {tlbMenuFont, tlbMenuStyle, tlbMenuControl}, PICBack);
}

frmTemplateEdit::~frmTemplateEdit()
{
    FormTerminate();
}

QAction *frmTemplateEdit::Button(const QString &key) const
{
    return findChild<QAction *>(key);
}

// start, iTemplateID and gcnCM must be set before this call. Loading runs while ready is false.
// The flag buttons are refreshed by hand at the end because a caret already at the start sends no
// signal.
void frmTemplateEdit::FormLoad()
{
    PlaceOnStart(this, start);
    setProperty("tag", QString::number(iTemplateID));
    bars->FillFontNames();
    bars->FillFontSizes();
    LoadTemplate();
    ready = true;
    rtbEdit->moveCursor(QTextCursor::Start);
    modified = false;
    UpdateFlagButtons();
}

// Serves both the first load and the copy from another template, which frmTToT makes through
// loadIntoEditor. An empty body is a valid template without text, so it never reaches the RTF
// reader.
bool frmTemplateEdit::LoadBody(const QByteArray &body, QString *error)
{
    if (body.isEmpty()) {
        rtbEdit->clear();
        return true;
    }
    return mv::rtfToDocument(body, rtbEdit->document(), error);
}

void frmTemplateEdit::LoadTemplate()
{
    if (!gcnCM)
        return;
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplate(iTemplateID);
    if (!t.ok) {
        Warn(this, QStringLiteral("模板载入失败。") + t.message);
        return;
    }
    if (!t.found)
        return;
    page = t.page;
    PICBack->setPage(page);
    QString error;
    if (!LoadBody(t.body, &error)) {
        Warn(this, QStringLiteral("模板载入失败。") + error);
        return;
    }
    sTemplateName = t.name;
    setWindowTitle(QStringLiteral("模板编辑器　　　正在编辑　合同模板：") + t.name);
    if (QAction *name = Button(QStringLiteral("KeyName")))
        name->setText(QStringLiteral("合同名称"));
}

// Exit goes through reject, so it meets the same questions as the window's close box. A key
// without its own branch is looked up among the area kinds, and an unknown one does nothing.
void frmTemplateEdit::ButtonClick(const QString &key)
{
    if (key == QStringLiteral("KeySave"))
        SaveCommand();
    else if (key == QStringLiteral("KeyTemplate"))
        ImportFromTemplate();
    else if (key == QStringLiteral("KeyInput"))
        ImportTextFile();
    else if (key == QStringLiteral("KeyOutput"))
        ExportRtfFile();
    else if (key == QStringLiteral("KeyPaper"))
        EditPageSettings();
    else if (key == QStringLiteral("KeyPreview"))
        PreviewTemplate();
    else if (key == QStringLiteral("KeyPrint"))
        PrintTemplate();
    else if (key == QStringLiteral("Exit"))
        reject();
    else if (key == QStringLiteral("KeyStart"))
        AreaCommand(0);
    else if (key == QStringLiteral("KeyFixLength"))
        FlagCommand(AreaFixedLength);
    else if (key == QStringLiteral("KeyPrintLine"))
        FlagCommand(AreaPrintLine);
    else
        for (int i = 0; i < 4; ++i)
            if (key == QLatin1String(AreaKinds()[i].key))
                AreaCommand(AreaKinds()[i].bit);
}

// kind is 0 for the button itself or the bit of a menu item. textCursor returns a copy, so the
// cursor the command leaves behind must be set on the editor again.
void frmTemplateEdit::AreaCommand(int kind)
{
    DocumentEntryText text(rtbEdit->document(), rtbEdit->textCursor());
    const AreaCommandResult r = AreaKindCommand(text, kind);
    rtbEdit->setTextCursor(text.cursor());
    if (!r.message.isEmpty())
        Warn(this, r.message);
    UpdateFlagButtons();
}

// The click has already flipped the checkable button. UpdateFlagButtons sets it from the text
// again, so a refused command leaves no wrong check mark.
void frmTemplateEdit::FlagCommand(int flag)
{
    DocumentEntryText text(rtbEdit->document(), rtbEdit->textCursor());
    const AreaCommandResult r = ToggleAreaFlag(text, flag);
    rtbEdit->setTextCursor(text.cursor());
    if (!r.message.isEmpty())
        Warn(this, r.message);
    UpdateFlagButtons();
}

void frmTemplateEdit::UpdateFlagButtons()
{
    const AreaFlagsState s = FlagsAtCaret(DocumentEntryText(rtbEdit->document(), rtbEdit->textCursor()));
    QAction *fixed = Button(QStringLiteral("KeyFixLength"));
    QAction *line = Button(QStringLiteral("KeyPrintLine"));
    fixed->setEnabled(s.inArea);
    line->setEnabled(s.inArea);
    fixed->setChecked(s.fixedLength);
    line->setChecked(s.printLine);
}

namespace {

// The check with its repair messages shown in order; the user's caret stays where it was.
bool checkAreas(QTextEdit *edit, QWidget *owner)
{
    const QTextCursor keep = edit->textCursor();
    DocumentEntryText text(edit->document(), keep);
    QStringList messages;
    const bool ok = CheckEntryAreas(text, &messages);
    for (const QString &m : messages)
        Warn(owner, m);
    QTextCursor c(edit->document());
    // The old position is clamped in case repairs shortened the text. characterCount includes the
    // final paragraph mark: ten characters give 11 and a last position of 10, and an empty
    // document gives 1 and position 0.
    c.setPosition(qMin(keep.position(), edit->document()->characterCount() - 1));
    edit->setTextCursor(c);
    return ok;
}

} // namespace

void frmTemplateEdit::SaveCommand()
{
    if (!checkAreas(rtbEdit, this)) {
        Warn(this, QStringLiteral("录入区标志丢失,或录入区长度大于255字符长度。请检查。"));
        return;
    }
    SaveTemplate();
}

// Does not check the entry areas itself, so callers run checkAreas first. modified is cleared only
// after the store reports success, and CanClose reads it to recognise a failed save.
bool frmTemplateEdit::SaveTemplate()
{
    if (!gcnCM)
        return false;
    const StoreResult r = ContractStore(*gcnCM).SaveTemplate(iTemplateID, gsOperator, page, mv::documentToRtf(rtbEdit->document()));
    if (!r.ok) {
        Warn(this, r.message);
        return false;
    }
    modified = false;
    return true;
}

void frmTemplateEdit::ImportTextFile()
{
    const QString file = mv::askOpenFileName(this, QStringLiteral("导入"), sTemplateName,
                                             QStringLiteral("文本格式文件(*.rtf *.txt *.doc)"));
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        Warn(this, QStringLiteral("导入失败。") + in.errorString());
        return;
    }
    const QByteArray bytes = in.readAll();
    // Content decides before the extension: RTF under any file name is read as RTF, then .txt is
    // taken as plain text, and anything else is refused with the editor's text untouched.
    if (mv::looksLikeRtf(bytes)) {
        QString error;
        if (!mv::rtfToDocument(bytes, rtbEdit->document(), &error))
            Warn(this, QStringLiteral("导入失败。") + error);
        return;
    }
    if (QFileInfo(file).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) {
        // A plain text file: UTF-8 when it reads as such, else the GBK of older files.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        // The error state exists only once the line above has decoded the bytes. The GBK pair D6
        // D0, for example, is invalid UTF-8 because D0 is no continuation byte, so the whole file
        // is decoded again as GBK.
        if (utf8.hasError())
            text = mv::fromGbk(bytes);
        rtbEdit->setPlainText(text);
        return;
    }
    Warn(this, QStringLiteral("导入失败。文件不是RTF格式：") + QFileInfo(file).fileName());
}

void frmTemplateEdit::ExportRtfFile()
{
    ExportRtf(this, sTemplateName, rtbEdit->document());
}

void frmTemplateEdit::ImportFromTemplate()
{
    // The editor does not keep the contract type, so the stored record is read again for its
    // typeId. The same read shows whether the template still exists.
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplate(iTemplateID);
    if (!t.ok) {
        Warn(this, QStringLiteral("导入失败。") + t.message);
        return;
    }
    if (!t.found) {
        Warn(this, QStringLiteral("您所编辑的模板已被其他用户删除。无法从其他模板导入。"));
        return;
    }
    frmTToT picker(this);
    picker.iTemplateID = iTemplateID;
    picker.sParentName = windowTitle();
    picker.iContractTypeID = t.typeId;
    picker.gcnCM = gcnCM;
    picker.loadIntoEditor = [this](const QByteArray &body, QString *error) { return LoadBody(body, error); };
    picker.FormLoad();
    mv::execDialog(&picker);
}

void frmTemplateEdit::EditPageSettings()
{
    frmPageSet dialog(this);
    dialog.fields = page;
    dialog.FormLoad();
    mv::execDialog(&dialog);
    // The dialog works on its own copy, and this comparison, not the dialog's result, decides
    // whether anything is applied.
    if (dialog.fields == page)
        return;
    page = dialog.fields;
    PICBack->setPage(page);
}

void frmTemplateEdit::PreviewTemplate()
{
    StartPrintProgramForPage(sTemplateName, mv::documentToRtf(rtbEdit->document()), kPreviewSwitch, page);
}

void frmTemplateEdit::PrintTemplate()
{
    StartPrintProgramForPage(sTemplateName, mv::documentToRtf(rtbEdit->document()), kPrintSwitch, page);
}

// No drops the changes, Cancel keeps the window open, and Yes closes only after a passed check and
// a successful save. The lock is released last, so a refusal leaves it in place for further
// editing. A failed release is reported but does not stop the closing.
bool frmTemplateEdit::CanClose()
{
    if (modified) {
        const int answer = mv::messageBox(QStringLiteral("模版已经修改，是否需要保存？"), QStringLiteral("提示"), mv::MB_YESNOCANCEL,
                                          mv::MB_ICONNONE, this);
        if (answer == mv::IDCANCEL)
            return false;
        if (answer == mv::IDYES) {
            if (!checkAreas(rtbEdit, this)) {
                Warn(this, QStringLiteral("录入点标志丢失。请检查。"));
                return false;
            }
            SaveTemplate();
            if (modified)
                return false;
        }
    }
    if (gcnCM) {
        const StoreResult r = ContractStore(*gcnCM).ReleaseTemplateLock(iTemplateID, gsOperator);
        if (!r.ok)
            Warn(this, r.message);
    }
    return true;
}

// QDialog sends accept, reject and the close box through done, so this override guards them all.
// Returning without the base call leaves the dialog open.
void frmTemplateEdit::done(int result)
{
    if (!CanClose())
        return;
    FormTerminate();
    QDialog::done(result);
}

// Reached from done and again from the destructor; the flag makes EndPreviewsOfWindow run once per
// editor.
void frmTemplateEdit::FormTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    EndPreviewsOfWindow();
}

} // namespace dorvell
