// The image module: the program's one set of tool-bar pictures, drawn by the program itself
// in one style (a rounded tile in the colour of the command's kind with the command's sign
// on it) and kept once drawn. The main window's tool bar and every work window's tool bars
// take their pictures from it. Created by the main block after the main window.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QToolBar;
class QToolButton;

class TResModuleForm : public QObject {
    Q_OBJECT
public:
    explicit TResModuleForm(QObject *parent = nullptr);
    ~TResModuleForm() override;

    // The picture of the tool button with this caption; a plain one for any other caption.
    QIcon ToolIcon(const QString &caption) const;
};

extern TResModuleForm *ResModuleForm;

// Draws the picture of one tool button: a rounded tile in the colour with the glyph on it.
QIcon DrawToolIcon(const QString &glyph, const QColor &colour);
// The picture of the tool button with this caption ("&" and blanks do not count): drawn
// once, the same object for every window that asks.
QIcon ToolPicture(const QString &caption);
// Gives every button of the window's tool bars (plain actions and tool buttons alike) its
// picture from the set, text under the picture.
void ApplyToolPictures(QWidget *window);
// A captioned button at the end of a work window's tool bar: text under the picture, flat
// until hovered, never taking the focus from the field being typed in.
QToolButton *AddToolBarButton(QToolBar *bar, const QString &caption, const QString &name, const QString &hint);
// The program's own picture: its windows' title bars and the task bar.
QIcon ProgramIcon();
