// What the archive window tests share beside the service part: finding tree nodes, the sheet
// import, print preview and key presses on the windows, the other desktop's cases of the
// opening bill, and pictures written with libjpeg.
#pragma once

#include "ArchiveServiceSupport.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;
class QTreeWidgetItem;

class TOpeningEntryWindow;

namespace archivetest {

// The node below root (root included) whose caption's code is the code; nullptr when none.
QTreeWidgetItem *findTreeNode(QTreeWidgetItem *root, const QString &code);

// Writes the rows into the workbook at file, clicks the window's import button and answers
// the options dialog (cover or skip), the file dialog "xlsx选择" with the file and the given
// number of messages after them with OK; the texts of those messages.
QStringList runSheetImport(QAbstractButton *importButton, const QString &file, const QList<QVariantList> &rows, bool cover, int messages);

// Clicks the button and closes the print preview it opens; the preview's head lines and foot
// lines as "text@alignment" (0 left, 1 centred, 2 right).
struct TPreviewLines {
    QStringList heads;
    QStringList foots;
};
TPreviewLines previewLines(QAbstractButton *previewButton);
// Ctrl with the key pressed on the widget, every box and dialog answered with the answer
// (IDOK, or QDialog::Rejected for a preview); the texts shown.
QStringList pressCtrl(QWidget *widget, Qt::Key key, int answer);
// Leaves an opening window's cell editor, which has the focus, by a click on the field, or
// without one on the grid's cell of the column in row 3.
void clickAwayFromCellEditor(TOpeningEntryWindow *window, QWidget *field, int gridColumn);

// Another desktop deletes or changes a called-up opening bill before its window saves its
// change of the bill or deletes it.
struct OtherDesktopCase {
    const char *name;
    bool otherDeletes; // else it saves a change of the bill
    bool weDelete;     // else the window saves its change
};
extern const OtherDesktopCase kOtherDesktopCases[4];
// What the window shows as it refuses the bill, a save's or a delete's alike: only that it was
// changed meanwhile (a delete asks nothing first).
QStringList staleRefusalTexts();

// Writes the picture as a JPEG file with libjpeg.
void writeJpeg(const QString &path, const QImage &image, int quality = 95);
} // namespace archivetest
