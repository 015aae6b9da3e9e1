// The print engine library: include this to print through clsPrint (the paging core alone:
// clsPrintCore.h and PdfOutput.h of LantraCore).
#pragma once

#include "FlexGrid.h"
#include "LantraGlobal.h"
#include "Printer.h"
#include "clsPrint.h"
#include "clsValues.h"
#include "mdlMain.h"
#include "mdlPrinter.h"
#include "mdlSchemeList.h"
