// The font and style tool bars of both editors over one text control: the typeface and size
// lists, the style buttons named by their keys and the colour button with its menu of eight
// colours and its swatch. Each command gives the focus back to the text.
#pragma once

#include "DorvellGlobal.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QTextEdit;
class QToolBar;
class QWidget;

namespace dorvell {

class DORVELL_EXPORT RichTextBars : public QObject {
    Q_OBJECT
public:
    // styleKeys: the style buttons wanted, in order, from "Bold", "Italic", "UnderLine",
    // "AlignLeft", "AlignCenter", "AlignRight", "KeyTop", "KeyBottom", "Color"; "|" is a separator.
    RichTextBars(QWidget *owner, QToolBar *fontBar, QToolBar *styleBar, const QStringList &styleKeys);

    // The text the commands act on.
    void setTarget(QTextEdit *edit) { m_edit = edit; }
    // Asked before each command; a command it refuses changes nothing (the contract editor
    // formats only inside an entry area).
    std::function<bool()> canApply;

    QComboBox *cboFontName;
    QComboBox *cboFontSize;
    QLabel *picColor;

    QAction *Button(const QString &key) const;
    // Fills the lists and chooses 宋体 and 小五, applied to the text at once.
    void FillFontNames();
    void FillFontSizes();
    // A style button by its key; a colour of the menu by its key ("C0" … "C14").
    void StyleCommand(const QString &key);
    void ColourCommand(const QString &key);
    // The colour dialog over the owner; a cancelled one changes nothing.
    void ChooseColour();
    void FontNameChosen(const QString &face);
    void FontSizeChosen(const QString &name);

signals:
    // The text was changed by a command (focus given back already).
    void applied();

private:
    void applyColour(const QColor &colour);
    void refocus();
    QWidget *m_owner;
    QToolBar *m_styleBar;
    QTextEdit *m_edit = nullptr;
};

} // namespace dorvell
