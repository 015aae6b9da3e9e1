/*
 * Links opener names to the windows for the four kinds of bill and their searches.
 * RegisterBillWindows passes the table to RegisterWindowOpener, and an opener called later
 * forwards its right code to OpenWorkWindow with a fixed window.
 */
#include "MDIBillsForm.h"

#include "frm_BillBrowseKinds.h"
#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_moveinstore.h"
#include "frm_outputinstore.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"

namespace {

// Opener name and what it does. The group's stock-taking commands and charts register their
// openers from their own libraries (RegisterStockTakeWindows, RegisterStatWindows).
struct TBillOpener {
    const char *name;
    WindowOpener open;
};

// The search windows have no function of their own, so a lambda supplies the window and passes the
// right code on. Names must match the text by which an opener is looked up.
const TBillOpener kBillOpeners[] = {
    {"OpenInStoreBillForm", OpenInStoreBillForm},
    {"OpenInStoreBillSearchForm", [](const QString &rightCode) { OpenWorkWindow(frminstorebillsearch, rightCode); }},
    {"OpenOutStoreBillSearchForm", [](const QString &rightCode) { OpenWorkWindow(frmoutputbillsearch, rightCode); }},
    {"OpenMoveBillSearchForm", [](const QString &rightCode) { OpenWorkWindow(frmmovebillsearch, rightCode); }},
    {"OpenProfitLossBillSearchForm", [](const QString &rightCode) { OpenWorkWindow(frmindecreasesearch, rightCode); }},
    {"OpenOutStoreBillForm", OpenOutStoreBillForm},
    {"OpenMoveBillForm", OpenMoveBillForm},
    {"OpenProfitLossBillForm", OpenProfitLossBillForm},
};

} // namespace

void OpenInStoreBillForm(const QString &rightCode)
{
    OpenWorkWindow(frminputstore, rightCode);
}

void OpenOutStoreBillForm(const QString &rightCode)
{
    OpenWorkWindow(frmoutputinstore, rightCode);
}

void OpenMoveBillForm(const QString &rightCode)
{
    OpenWorkWindow(frmmoveinstore, rightCode);
}

void OpenProfitLossBillForm(const QString &rightCode)
{
    OpenWorkWindow(frmindecreaseinstore, rightCode);
}

void RegisterBillWindows()
{
    // Names are converted as Latin-1, so entries in the table must keep to that character set.
    for (const TBillOpener &o : kBillOpeners)
        RegisterWindowOpener(QString::fromLatin1(o.name), o.open);
}
