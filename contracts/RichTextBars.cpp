/*
 * Fills the font and style tool bars and turns their signals into formatting of one target text. A
 * command takes a copy of the text's cursor, changes formats through the RichTextTools functions,
 * sets the cursor back and ends in refocus, which emits applied. Without a target, or when
 * canApply refuses, the text stays as it is, so the target has to be set before the lists are
 * filled if their first choice is to reach it.
 */
#include "RichTextBars.h"

#include "MsgBox.h"
#include "RichTextTools.h"
#include "mdlContract.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace dorvell {

namespace {

const char *const kStyleCaptions[][2] = {{"Bold", "黑体"},      {"Italic", "斜体"},      {"UnderLine", "下划"},
                                         {"AlignLeft", "居左"}, {"AlignCenter", "居中"}, {"AlignRight", "居右"},
                                         {"KeyTop", "上标"},    {"KeyBottom", "下标"},   {"Color", "颜色"}};

QString captionOf(const QString &key)
{
    // A key the table does not hold serves as its own caption.
    for (const auto &c : kStyleCaptions)
        if (key == QLatin1String(c[0]))
            return QString::fromUtf8(c[1]);
    return key;
}

} // namespace

RichTextBars::RichTextBars(QWidget *owner, QToolBar *fontBar, QToolBar *styleBar, const QStringList &styleKeys)
    : QObject(owner), m_owner(owner), m_styleBar(styleBar)
{
    cboFontName = new QComboBox(fontBar);
    cboFontName->setObjectName(QStringLiteral("cboFontName"));
    cboFontName->setMinimumWidth(140);
    cboFontSize = new QComboBox(fontBar);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    fontBar->addWidget(cboFontName);
    fontBar->addWidget(cboFontSize);
    // textActivated comes only from a choice the user makes. Setting the current item in code does
    // not raise it, which is why FillFontNames and FillFontSizes call the handlers themselves.
    connect(cboFontName, &QComboBox::textActivated, this, &RichTextBars::FontNameChosen);
    connect(cboFontSize, &QComboBox::textActivated, this, &RichTextBars::FontSizeChosen);

    for (const QString &key : styleKeys) {
        if (key == QStringLiteral("|")) {
            styleBar->addSeparator();
            continue;
        }
        QAction *action = styleBar->addAction(captionOf(key));
        action->setObjectName(key);
        if (key == QStringLiteral("Color")) {
            auto *menu = new QMenu(styleBar);
            for (const ColourItem &c : ColourItems()) {
                QAction *item = menu->addAction(QString::fromUtf8(c.caption));
                const QString colourKey = QString::fromLatin1(c.key);
                item->setObjectName(colourKey);
                QPixmap swatch(12, 12);
                swatch.fill(QColor(c.rgb));
                item->setIcon(QIcon(swatch));
                connect(item, &QAction::triggered, this, [this, colourKey] { ColourCommand(colourKey); });
            }
            action->setMenu(menu);
            // The tool bar makes the button for the action, so it has to be asked for it. With
            // this popup mode the arrow opens the colour menu while the button itself still
            // triggers ChooseColour.
            if (auto *button = qobject_cast<QToolButton *>(styleBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
            connect(action, &QAction::triggered, this, &RichTextBars::ChooseColour);
            picColor = new QLabel(styleBar);
            picColor->setObjectName(QStringLiteral("picColor"));
            picColor->setFixedSize(18, 18);
            picColor->setFocusPolicy(Qt::NoFocus);
            picColor->setAutoFillBackground(true);
            picColor->setStyleSheet(QStringLiteral("background:#000000; border:1px solid gray;"));
            styleBar->addWidget(picColor);
            // Skips the connection to StyleCommand below, which has no branch for this key.
            continue;
        }
        connect(action, &QAction::triggered, this, [this, key] { StyleCommand(key); });
    }
    // The pointer has no initialiser, and applyColour tests it to learn whether there is a swatch.
    if (!styleKeys.contains(QStringLiteral("Color")))
        picColor = nullptr;
}

QAction *RichTextBars::Button(const QString &key) const
{
    // Found by the object name given in the constructor; null when there is none. The search goes
    // down into child objects, so the entries of the colour menu are found by their keys too.
    return m_styleBar->findChild<QAction *>(key);
}

void RichTextBars::FillFontNames()
{
    cboFontName->clear();
    cboFontName->addItems(ScreenFontNames());
    const int song = cboFontName->findText(QStringLiteral("宋体"));
    // Where the list lacks this face, the text keeps the font it has.
    if (song >= 0) {
        cboFontName->setCurrentIndex(song);
        FontNameChosen(cboFontName->currentText());
        // Also what an empty text is typed in, wherever the caret goes.
        if (m_edit) {
            QFont font = m_edit->document()->defaultFont();
            font.setFamilies({cboFontName->currentText()});
            m_edit->document()->setDefaultFont(font);
        }
    }
}

void RichTextBars::FillFontSizes()
{
    cboFontSize->clear();
    for (const FontSizeName &s : FontSizeNames())
        cboFontSize->addItem(QString::fromUtf8(s.name));
    cboFontSize->setCurrentText(QStringLiteral("小五"));
    FontSizeChosen(QStringLiteral("小五"));
    // The default font is changed as well, as in FillFontNames, so that empty text starts at 9
    // points.
    if (m_edit) {
        QFont font = m_edit->document()->defaultFont();
        font.setPointSizeF(FontSizePoints(QStringLiteral("小五")));
        m_edit->document()->setDefaultFont(font);
    }
}

void RichTextBars::refocus()
{
    // While the window cannot take the focus yet (opening) nothing happens.
    if (m_edit && m_edit->isVisible())
        m_edit->setFocus();
    // Emitted even when the text was not visible and got no focus, so listeners also hear of the
    // first choices made while the window opens.
    emit applied();
}

void RichTextBars::FontNameChosen(const QString &face)
{
    if (!m_edit || face.isEmpty() || (canApply && !canApply()))
        return;
    // textCursor gives a copy. Without a selection the new format exists only in that copy, so it
    // has to be set back for the next typed characters to take it.
    QTextCursor c = m_edit->textCursor();
    SetFontName(c, face);
    m_edit->setTextCursor(c);
    refocus();
}

void RichTextBars::FontSizeChosen(const QString &name)
{
    const double points = FontSizePoints(name);
    // 0 points means that the name is not in the size table.
    if (!m_edit || points <= 0 || (canApply && !canApply()))
        return;
    QTextCursor c = m_edit->textCursor();
    SetFontPoints(c, points);
    m_edit->setTextCursor(c);
    refocus();
}

void RichTextBars::StyleCommand(const QString &key)
{
    if (!m_edit || (canApply && !canApply()))
        return;
    QTextCursor c = m_edit->textCursor();
    // KeyTop and KeyBottom are steps rather than switches: a click adds or takes off one
    // TwipsPerPixelY, so on evenly raised text one click of each cancels out. An unknown key
    // leaves without refocusing or emitting applied.
    if (key == QStringLiteral("Bold"))
        ToggleStyle(c, TextStyle::Bold);
    else if (key == QStringLiteral("Italic"))
        ToggleStyle(c, TextStyle::Italic);
    else if (key == QStringLiteral("UnderLine"))
        ToggleStyle(c, TextStyle::Underline);
    else if (key == QStringLiteral("AlignLeft"))
        AlignParagraphs(c, Qt::AlignLeft);
    else if (key == QStringLiteral("AlignCenter"))
        AlignParagraphs(c, Qt::AlignHCenter);
    else if (key == QStringLiteral("AlignRight"))
        AlignParagraphs(c, Qt::AlignRight);
    else if (key == QStringLiteral("KeyTop"))
        ShiftCharOffset(c, TwipsPerPixelY());
    else if (key == QStringLiteral("KeyBottom"))
        ShiftCharOffset(c, -TwipsPerPixelY());
    else
        return;
    m_edit->setTextCursor(c);
    refocus();
}

void RichTextBars::applyColour(const QColor &colour)
{
    // Set ahead of the checks, so the swatch shows the last colour chosen even if the text does
    // not take it. name() gives the form the style sheet reads, such as #ff0000 for red.
    if (picColor)
        picColor->setStyleSheet(QStringLiteral("background:%1; border:1px solid gray;").arg(colour.name()));
    if (!m_edit || (canApply && !canApply()))
        return;
    QTextCursor c = m_edit->textCursor();
    SetTextColour(c, colour);
    m_edit->setTextCursor(c);
    refocus();
}

void RichTextBars::ColourCommand(const QString &key)
{
    for (const ColourItem &c : ColourItems())
        if (key == QLatin1String(c.key))
            applyColour(QColor(c.rgb));
}

void RichTextBars::ChooseColour()
{
    QColorDialog dialog(m_owner);
    dialog.setWindowTitle(QStringLiteral("颜色"));
    // The dialog starts at the colour of the caret's text. Text without a foreground of its own
    // yields an empty brush, whose colour is black.
    if (m_edit)
        dialog.setCurrentColor(m_edit->textCursor().charFormat().foreground().color());
    if (m_owner) {
        // Centred over the editor, as the colour dialog's host is placed.
        const QRect r = m_owner->geometry();
        // The dialog is reckoned as 3200 by 4600 twips. Half the difference to the owner's size is
        // the offset from its corner; over a smaller owner it is negative and the dialog overhangs
        // evenly.
        dialog.move(r.left() + (r.width() - TwipsToPixels(3200)) / 2, r.top() + (r.height() - TwipsToPixels(4600, false)) / 2);
    }
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    applyColour(dialog.currentColor());
}

} // namespace dorvell
