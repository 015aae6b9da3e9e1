// The detail query pairs of the stock bills and of stock-taking: each pair's condition
// dialog and result window, described by data (its clause table lives in the statement
// definitions of fun_DetailQueries).
#pragma once

#include "frm_QueryCondition.h"
#include "frm_QueryResult.h"

// Each of these returns a whole TResultSpec by value. The macro below calls it separately for the
// condition dialog and for the result window, so it must give the same description on each call,
// or the dialog's fields would no longer match what the window reads back from them.
TResultSpec InStoreResultSpec();
TResultSpec OutStoreResultSpec();
TResultSpec MoveStoreResultSpec();
TResultSpec ProfitAndLossResultSpec();
TResultSpec BookStockResultSpec();
TResultSpec StocktakingResultSpec();
TResultSpec StocktakingProfitLossResultSpec();
TResultSpec HalfwayResultSpec();
TResultSpec TempEstimateResultSpec();
TResultSpec InitHalfwayResultSpec();
TResultSpec InitTempEstimateResultSpec();
TResultSpec PaymentResultSpec();
TResultSpec IndentBillResultSpec();
TResultSpec BuyInvoiceResultSpec();
TResultSpec InitPaymentResultSpec();
TResultSpec InitStockResultSpec();

// Both classes of a pair take their description from one SpecFn, which keeps the dialog's fields
// in step with the window's conditions. The spec passed up is a temporary that ends with the
// constructor call, so the base classes must copy what they keep. Neither class declares Q_OBJECT,
// so its meta-object still reports a base class name and the two can't be told apart by it.
#define MV_QUERY_PAIR(Condition, Result, SpecFn)                                                                                           \
    class Condition : public TQueryConditionDialog {                                                                                       \
    public:                                                                                                                                \
        explicit Condition(QWidget *parent = nullptr) : TQueryConditionDialog(SpecFn().conditions, parent) {}                              \
    };                                                                                                                                     \
    class Result : public TQueryResultWindow {                                                                                             \
    public:                                                                                                                                \
        explicit Result(QWidget *parent = nullptr) : TQueryResultWindow(SpecFn(), parent) {}                                               \
    };

// The dialog's name comes first and the window's second; swapped names would still compile and
// only turn the two meanings round. Names don't have to match within a pair or with the spec:
// Tfrminvoicesearchcondition goes with Tfrmbuyinvoicesearch, and Tfrmstocktakingdownloadsearch
// runs on BookStockResultSpec. The third argument alone decides what a pair shows.
MV_QUERY_PAIR(Tfrmclinstoresearchcondition, Tfrmclinstoresearch, InStoreResultSpec)
MV_QUERY_PAIR(Tfrmoutstoresearchcondition, Tfrmoutstoresearch, OutStoreResultSpec)
MV_QUERY_PAIR(Tfrmmovestoresearchcondition, Tfrmmovestoresearch, MoveStoreResultSpec)
MV_QUERY_PAIR(TfrmProfitAndLossSearchCondition, TfrmProfitAndLossSearch, ProfitAndLossResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingdownloadsearchcondition, Tfrmstocktakingdownloadsearch, BookStockResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingsearchcondition, Tfrmstocktakingsearch, StocktakingResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingprofitandlosssearchcondition, Tfrmstocktakingprofitandlosssearch, StocktakingProfitLossResultSpec)
MV_QUERY_PAIR(Tfrmhalfwaysearchcondition, Tfrmhalfwaysearch, HalfwayResultSpec)
MV_QUERY_PAIR(Tfrmtempestimatesearchcondition, Tfrmtempestimatesearch, TempEstimateResultSpec)
MV_QUERY_PAIR(TfrmInitHalfwaySearchCondition, TfrmInitHalfwaySearch, InitHalfwayResultSpec)
MV_QUERY_PAIR(TfrmInitTempestimateSearchCondition, TfrmInitTempestimateSearch, InitTempEstimateResultSpec)
MV_QUERY_PAIR(Tfrmpaymentsearchcondition, Tfrmpaymentsearch, PaymentResultSpec)
MV_QUERY_PAIR(Tfrmindentbillsearchcondition, Tfrmindentbillsearch, IndentBillResultSpec)
MV_QUERY_PAIR(Tfrminvoicesearchcondition, Tfrmbuyinvoicesearch, BuyInvoiceResultSpec)
MV_QUERY_PAIR(TfrmInitPaymentSearchCondition, TfrmInitPaymentSearch, InitPaymentResultSpec)
MV_QUERY_PAIR(TfrmInitStockSearchCondition, TfrmInitStockSearch, InitStockResultSpec)

#undef MV_QUERY_PAIR
