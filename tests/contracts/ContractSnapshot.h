// What the contract drawing tools share: a window shown, given time to lay itself out and
// paint, and saved as a picture whose file name is printed.
#pragma once

#include <QApplication>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdio>

inline void save(QWidget *widget, const QString &file)
{
    widget->show();
    widget->raise();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    widget->grab().save(file);
    std::printf("%s\n", file.toLocal8Bit().constData());
}
