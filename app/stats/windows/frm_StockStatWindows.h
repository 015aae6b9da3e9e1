// The stock on hand query ("库存材料查询") and the in, out and stock statistics
// ("材料进出存统计"): their condition dialogs and result windows over the one stock-range
// search.
#pragma once

#include "frm_StatPair.h"
#include "fun_StockStat.h"

class QLabel;

class Tfrmstoresearchcondition : public TfrmStatCondition {
public:
    explicit Tfrmstoresearchcondition(QWidget *parent = nullptr);
};

class TfrmStoreSearch : public TStatPairWindow<TfrmStoreSearch, Tfrmstoresearchcondition> {
public:
    explicit TfrmStoreSearch(QWidget *parent = nullptr);
    void TakeConditions(const Dialog &dialog) { SaveConditions(dialog, true); }
    void Run(); // RunStoreSearch
    // Shows "仓位编码" and "批次" as positions and batch accounting are in use.
    void ShowStoreSearchColumns();

protected:
    void Print(int mode) override;
};

class TfrmJCCStatCondition : public TfrmStatCondition {
public:
    explicit TfrmJCCStatCondition(QWidget *parent = nullptr);
};

class TfrmJCCStat : public TStatPairWindow<TfrmJCCStat, TfrmJCCStatCondition> {
public:
    explicit TfrmJCCStat(QWidget *parent = nullptr);
    void TakeConditions(const Dialog &dialog) { SaveConditions(dialog, true); }
    void Run(); // RunJCCStat
    // 过滤: hides the rows whose every figure is zero, now and in every later run.
    void ToolButton1Click();
    void ShowJCCConditionLabels();
    bool Filtered() const { return m_filtered; }

    QLabel *lblStore = nullptr;
    QLabel *lblDateRange = nullptr;
    QLabel *lblStorePos = nullptr;

protected:
    void Print(int mode) override;

private:
    bool m_filtered = false;
};

// The closing amount as the stock on hand grid shows it: "0.00" while the closing quantity is
// below 0.01 in size, else the amount with the amount decimals.
QString rstf_qmjeGetText(double closingQuantity, double closingAmount);

// The stock-range conditions of a window's saved conditions.
stats::TStockRangeConditions StockRangeConditions(const TfrmStatResult &window);
