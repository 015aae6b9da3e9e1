// The print engine library: include this to print through clsPrint.
#pragma once

#include "FlexGrid.h"
#include "LantraGlobal.h"
#include "Printer.h"
#include "clsPrint.h"
#include "clsValues.h"
#include "mdlMain.h"
