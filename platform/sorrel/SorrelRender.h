// Drawing one bill: its layout filled with the values of the two bill grids, page by page.
#pragma once

#include "SorrelBillText.h"
#include "SorrelLayout.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace sorrel {

// Everything one print or preview needs.
struct BillJob {
    BillLayout layout;
    BillKind kind;
    BillGrid head;
    BillGrid lines;
    QString title;

    // One page for every rowsPerPage() lines; at least one.
    int pageCount() const;
    // The head item's value; the page number and page count items are filled in when the
    // program leaves them empty.
    QString headValue(int dataNo, int page) const;
};

struct RenderOptions {
    bool design = false; // item names in place of values, every item shown, frames
    bool offsets = true; // apply the project's top and left offsets
};

// Draws page `page` (from 0) with the paper's top-left corner at the painter's origin,
// dpmm device pixels to the millimetre.
void renderPage(QPainter &painter, double dpmm, const BillJob &job, int page, const RenderOptions &options = {});
// The page as a picture at dpmm pixels to the millimetre, on white paper.
QImage renderPageImage(const BillJob &job, int page, double dpmm, const RenderOptions &options = {});
// Sets the printer to the layout's paper and prints every page `copies` times.
bool printJob(const BillJob &job, QPrinter &printer, int copies, QString *error);

// The layouts name Chinese Windows fonts (宋体, 黑体...); where they are not installed the
// nearest installed Chinese faces stand in. Needs a running application.
void ensureFontSubstitutes();

} // namespace sorrel
