// What the archive tests share: a fresh database of each kind with its tables and seed rows
// for the period 202301, the main data module on it, the administrator logged in, and
// spreadsheet fixtures written with libxlsxwriter.
#pragma once

#include "AppTestSupport.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QAbstractButton;
class QTreeWidgetItem;
#include <ostream>

class TOpeningEntryWindow;

namespace archivetest {

class ArchiveDbTest : public apptest::ProgramDbTest {
protected:
    void BeforeOpen() override;
    void SetUp() override;
    void TearDown() override;

    // A material row straight into tb202301_clda (code, name, level, leaf flag).
    void addMaterial(const QString &code, const QString &name, int level, int leaf);
    // f_jb and f_mj of a code, as "level/leaf"; "" when the code has no row.
    QString levelAndLeaf(const QString &code);
    // A period total of the material with one quantity or amount column set.
    void addPeriodTotal(const QString &code, const QString &column, double value);
    void setScheme(const QString &scheme);

    static const QString kPeriod;
    static const QString kTable; // tb202301_clda

private:
    std::optional<apptest::TempFolderRedirect> m_tmp;
};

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
// What the window shows as it refuses the bill of the number: a delete's question first.
QStringList staleRefusalTexts(const OtherDesktopCase &c, const QString &number);

// Writes an .xlsx workbook whose first sheet holds the rows from row 1; a cell that is a
// double or an int becomes a number cell, a null QVariant stays empty, anything else is
// text.
void writeWorkbook(const QString &path, const QList<QVariantList> &rows);
// Writes the picture as a JPEG file with libjpeg.
void writeJpeg(const QString &path, const QImage &image, int quality = 95);
// Row 1 of the material sheet: the 21 captions.
QVariantList materialCaptions();
// A material row: code, name and the given cells by column number (1 to 21); others empty.
QVariantList materialRow(const QString &code, const QString &name, const QMap<int, QVariant> &cells = {});

} // namespace archivetest

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
