// The bill layouts: what the bill-layout tables hold, read and written through the
// connection the caller hands over.
//
// Every length is in millimetres, measured on the bill's paper from its top-left corner.
// Alignments are 0 left, 1 centred, 2 right (text is always centred vertically). A font is
// the program's font text "bold,italic,name,size,strikeout,underline,colour," with the colour
// as a Windows colour value (red in the low byte). Paper sizes are the Windows paper codes
// (9 A4, 11 A5, 13 B5, 1 Letter, 8 A3); any other code (256 by convention) is paper of the
// layout's own width and height. Orientation is 1 portrait, 2 landscape. The package flag
// of a project is the pre-printed-form mode: only the items whose own package flag is set
// are printed, and the line table loses its rules and column heads.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace mv {
class Connection;
}

namespace sorrel {

// What the library raises; the text is meant for the user.
class SorrelError : public std::runtime_error {
public:
    explicit SorrelError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum Align { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
enum PaperCode { PaperLetter = 1, PaperA3 = 8, PaperA4 = 9, PaperA5 = 11, PaperB5 = 13, PaperCustom = 256 };
enum Orientation { Portrait = 1, Landscape = 2 };

struct FontSpec {
    bool bold = false;
    bool italic = false;
    QString name = QStringLiteral("宋体");
    double size = 10;
    bool strikeOut = false;
    bool underline = false;
    quint32 color = 0;

    // Fields that are missing or not numbers keep their defaults.
    static FontSpec parse(const QString &text);
    QString toString() const;
    QFont font() const;
    QColor qcolor() const;
    static FontSpec fromFont(const QFont &font, quint32 color = 0);
};

struct LayoutCell {
    int dataNo = 0; // head item: row of the head grid
    QRectF rect;
    int align = AlignLeft;
    bool pkg = true;
    QString font;
};

struct LayoutLabel {
    QString text;
    QRectF rect;
    int align = AlignLeft;
    bool pkg = false;
    QString font;
};

struct LayoutLine {
    QPointF begin;
    QPointF end;
    int width = 2; // tenths of a millimetre; 0 the thinnest line the device draws
    quint32 color = 0;
    bool pkg = false;
};

struct LayoutColumn {
    int dataNo = 0;  // line item: column of the line grid
    double left = 0; // left edge on the paper; the column ends where the next begins
    int align = AlignLeft;
    bool pkg = true;
    QString font;
};

// One layout project of one bill kind.
struct BillLayout {
    QString invKind;
    int prjNo = 1;
    bool current = true;
    QString prjName;
    double width = 210;
    double height = 297;
    int paperSize = PaperA4;
    int orientation = Portrait;
    double top = 0; // offsets added to every item when printing
    double left = 0;
    bool pkg = false;

    QList<LayoutCell> cells;
    QList<LayoutLabel> labels;
    QList<LayoutLine> lines;

    // The line table: one title row and tableRows line rows share the rectangle.
    QRectF tableRect;
    int tableRows = 0;
    QList<LayoutColumn> columns;

    bool hasTable() const { return !columns.isEmpty() && tableRect.width() > 0 && tableRect.height() > 0; }
    int rowsPerPage() const { return tableRows > 0 ? tableRows : 1; }
    double rowHeight() const { return tableRect.height() / (rowsPerPage() + 1); }
    // Width of column i: up to the next column to its right, the last up to the table's edge.
    double columnWidth(int i) const;
    QList<double> columnWidths() const;
    // Lays the columns side by side from the table's left edge; the table ends after the last.
    void setColumnWidths(const QList<double> &widths);
    // Moves the table, its columns with it.
    void moveTable(double dx, double dy);
    // Gives the table a new rectangle; the columns keep their shares of the width.
    void setTableRect(const QRectF &rect);
};

// A Windows colour value (red in the low byte, then green, then blue).
QColor colorFromWindows(quint32 color);

// The paper of a standard code in millimetres (portrait); invalid for other codes.
QSizeF standardPaperSize(int paperCode);
// The paper a layout is printed on, as it lies: standard sizes turned by the orientation,
// other codes the layout's own width and height.
QSizeF paperSize(const BillLayout &layout);

// A bill kind with its printable items (the catalogue of its data source).
struct BillKind {
    QString invKind;
    QString invName;
    QString sourceName;
    QStringList headItems; // by item number
    QStringList lineItems;
    QString headItem(int no) const { return no >= 0 && no < headItems.size() ? headItems[no] : QString(); }
    QString lineItem(int no) const { return no >= 0 && no < lineItems.size() ? lineItems[no] : QString(); }
};

struct ProjectInfo {
    int prjNo = 0;
    QString name;
    bool current = false;
};

// Database access. Every routine throws mv::DbError when a statement fails.
QList<BillKind> loadKinds(mv::Connection &conn);
// The kind whose name is the bill's title (compared as the program compares names).
std::optional<BillKind> findKind(mv::Connection &conn, const QString &title);
QList<ProjectInfo> loadProjects(mv::Connection &conn, const QString &invKind);
std::optional<BillLayout> loadLayout(mv::Connection &conn, const QString &invKind, int prjNo);
// The current project of the kind; the lowest-numbered one when none is marked current.
std::optional<BillLayout> loadCurrentLayout(mv::Connection &conn, const QString &invKind);
// Replaces the stored project with this one, in one transaction. A current project makes
// every other project of its kind not current.
void saveLayout(mv::Connection &conn, const BillLayout &layout);
void deleteProject(mv::Connection &conn, const QString &invKind, int prjNo);
void setCurrentProject(mv::Connection &conn, const QString &invKind, int prjNo);
int nextProjectNo(mv::Connection &conn, const QString &invKind);

} // namespace sorrel
