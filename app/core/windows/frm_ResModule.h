// The image module: the pictures of the main window's tool buttons, drawn by the program
// itself. Created by the main block after the main window.
#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

class TResModuleForm : public QObject {
    Q_OBJECT
public:
    explicit TResModuleForm(QObject *parent = nullptr);
    ~TResModuleForm() override;

    // The picture of the tool button with this caption; a plain one for any other caption.
    QIcon ToolIcon(const QString &caption) const;

private:
    QHash<QString, QIcon> m_icons;
};

extern TResModuleForm *ResModuleForm;

// Draws the picture of one tool button: a rounded tile in the colour with the glyph on it.
QIcon DrawToolIcon(const QString &glyph, const QColor &colour);
