/*
 * Copies print settings by value: head/foot lines and column attributes field by field, clsPrj by
 * whole assignment. A field added to clsHeadFoot or clsColAttr must be named in its copier too, or
 * the destination keeps its old value.
 */
#include "mdlPrintOther.h"

#include "Database.h"
#include "clsPrintCore.h"
#include "mdlMain.h"
#include "mdlScheme.h"

#include <QSqlQuery>

namespace lantra {

void CopyHeadFoot(clsHeadFoot &dest, const clsHeadFoot &source)
{
    dest.bPkg = source.bPkg;
    dest.bVisible = source.bVisible;
    dest.dBottomDist = source.dBottomDist;
    dest.dLRDist = source.dLRDist;
    dest.iAlign = source.iAlign;
    dest.sContent = source.sContent;
    dest.sFont = source.sFont;
    dest.bReplaceContent = source.bReplaceContent;
}

void CopyColAttr(clsColAttr &dest, const clsColAttr &source)
{
    dest.dColWidth = source.dColWidth;
    dest.iColAlign = source.iColAlign;
    dest.iHeadColAlign = source.iHeadColAlign;
    dest.iInPage = source.iInPage;
}

void CopyPrj(clsPrj &dest, const clsPrj &source)
{
    dest = source;
}

void CopyColAttrs(ColAttrList &dest, const ColAttrList &source)
{
    // Building the copy aside lets source and destination be the same list without losing its
    // entries.
    ColAttrList copy;
    copy.reserve(source.size());
    for (const clsColAttr &a : source) {
        clsColAttr c;
        CopyColAttr(c, a);
        copy.append(c);
    }
    dest = std::move(copy);
}

} // namespace lantra
