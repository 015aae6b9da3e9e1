/*
 * Makes two ready-styled widgets, a text label and a green line, owned by the parent passed in.
 */
#include "fun_FormPieces.h"

#include <QFrame>
#include <QLabel>

QLabel *FormLabel(const QString &text, QWidget *parent, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->adjustSize();
    return label;
}

QFrame *GreenRule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    // With no frame shape, this background fill in the Window colour is all that paints the line.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor(0, 128, 0));
    line->setPalette(p);
    return line;
}
