// The detail query pairs of the stock bills and of stock-taking: each pair's condition
// dialog and result window, described by data (its clause table lives in the statement
// definitions of fun_DetailQueries).
#pragma once

#include "frm_QueryCondition.h"
#include "frm_QueryResult.h"

TResultSpec InStoreResultSpec();
TResultSpec OutStoreResultSpec();
TResultSpec MoveStoreResultSpec();
TResultSpec ProfitAndLossResultSpec();
TResultSpec BookStockResultSpec();
TResultSpec StocktakingResultSpec();
TResultSpec StocktakingProfitLossResultSpec();

#define MV_QUERY_PAIR(Condition, Result, SpecFn)                                                    \
    class Condition : public TQueryConditionDialog {                                                \
    public:                                                                                         \
        explicit Condition(QWidget *parent = nullptr) : TQueryConditionDialog(SpecFn().conditions, parent) {} \
    };                                                                                              \
    class Result : public TQueryResultWindow {                                                      \
    public:                                                                                         \
        explicit Result(QWidget *parent = nullptr) : TQueryResultWindow(SpecFn(), parent) {}        \
    };

MV_QUERY_PAIR(Tfrmclinstoresearchcondition, Tfrmclinstoresearch, InStoreResultSpec)
MV_QUERY_PAIR(Tfrmoutstoresearchcondition, Tfrmoutstoresearch, OutStoreResultSpec)
MV_QUERY_PAIR(Tfrmmovestoresearchcondition, Tfrmmovestoresearch, MoveStoreResultSpec)
MV_QUERY_PAIR(TfrmProfitAndLossSearchCondition, TfrmProfitAndLossSearch, ProfitAndLossResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingdownloadsearchcondition, Tfrmstocktakingdownloadsearch, BookStockResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingsearchcondition, Tfrmstocktakingsearch, StocktakingResultSpec)
MV_QUERY_PAIR(Tfrmstocktakingprofitandlosssearchcondition, Tfrmstocktakingprofitandlosssearch,
              StocktakingProfitLossResultSpec)

#undef MV_QUERY_PAIR
