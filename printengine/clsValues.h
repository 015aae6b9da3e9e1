// The value classes of the print engine: scheme settings, head and foot lines, printed
// columns, merged rectangles and the small carriers of the windows.
#pragma once

#include "LantraGlobal.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace lantra {

// One print scheme's settings: one row of the scheme table. Lengths in millimetres.
struct clsPrj {
    qint16 iRows = 0;
    bool bSpRow = false;
    double dFixHeight = 0;
    qint16 iForms = 0;
    double dFormDist = 0;
    qint16 iFixCols = 0;
    bool bPageHead = false;
    bool bPageFoot = false;
    bool bPreNext = false;
    qint16 iPreNextCol = 0;
    bool bZero = false;
    bool bThousand = false;
    double dFormTop = 0;
    double dFormBottom = 0;
    double dFormLeft = 0;
    double dFormRight = 0;
    QString sColHeadFont;
    QString sDataFont;
    bool bPkg = false;
    bool bDefPrj = false;
    double dSalaryHeight = 0;
    double dPara1 = 0; // paper width, portrait sense
    double dPara2 = 0; // paper height, portrait sense
    qint32 iPara3 = 0; // paper size code
    qint32 iPara4 = 0; // orientation: 1 portrait, 2 landscape
    QString sPara5;
    QString sPara6;
};

// One page-head or page-foot line.
struct clsHeadFoot {
    bool bVisible = false;
    bool bPkg = false;
    QString sFont;
    qint16 iAlign = 0; // 0 left, 1 centre, 2 right
    double dLRDist = 0;
    double dBottomDist = 0; // head: above the table top; foot: below the table bottom
    QString sContent;
    bool bReplaceContent = false;
};

// One printed column.
struct clsColAttr {
    double dColWidth = 0; // millimetres
    qint16 iColAlign = 0;
    qint16 iHeadColAlign = 0;
    qint16 iInPage = 0; // column page; -1 a fixed column printed on every page
};

// One column of the column band of a page: grid column and right edge in twips.
struct clsColWidth {
    qint16 iCol = 0;
    double dWidth = 0;
};

// A merged rectangle: left column, top row, right column, bottom row, inclusive.
struct clsMeger {
    qint16 LX = 0;
    qint16 LY = 0;
    qint16 RX = 0;
    qint16 RY = 0;
};

struct clsString {
    QString sString;
};

struct clsPaperAttr {
    qint16 iPaperSize = 0;
    QString sPaperName;
    double dPaperWidth = 0;
    double dPaperHeight = 0;
};

struct clsCustomPaper {
    QString sPaperName;
    double dPaperWidth = 0;
    double dPaperHeight = 0;
};

struct clsID {
    qint32 iID = 0;
};

struct clsRask {
    QString sRaskID;
    QString sRaskName;
    QString sRaskPassword;
};

using ColAttrList = QList<clsColAttr>;
using HeadFootList = QList<clsHeadFoot>;
using MegerList = QList<clsMeger>;
using PaperList = QList<clsPaperAttr>;

} // namespace lantra
