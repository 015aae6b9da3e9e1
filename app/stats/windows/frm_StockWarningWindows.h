// The department requisition statistics ("部门领料统计"), the maximum and minimum stock
// warnings ("最高库存预警", "最低库存预警") and the shelf-life warning ("保质期预警"):
// their condition dialogs and result windows.
#pragma once

#include "frm_StatPair.h"
#include "fun_StockWarnings.h"

class QCheckBox;
class QSpinBox;

class TfrmDepartGetStatCondition : public TfrmStatCondition {
public:
    explicit TfrmDepartGetStatCondition(QWidget *parent = nullptr);
    QCheckBox *chbGroupByDptmt = nullptr; // "按部门统计"
    QCheckBox *chbGroupByProj = nullptr;  // "按项目统计"
};

class TfrmDepartGetStat : public TStatPairWindow<TfrmDepartGetStat, TfrmDepartGetStatCondition> {
public:
    explicit TfrmDepartGetStat(QWidget *parent = nullptr);
    void FillDialog(Dialog &dialog) const;
    void TakeConditions(const Dialog &dialog);
    void Run(); // RunDepartGetStat
    // Column visibility of the grouping and the cost total of the shown rows under "出库成本".
    void ApplyDepartGetStatGrouping();

    bool ByDepartment = false;
    bool ByProject = false;

protected:
    void Print(int mode) override;
};

// The total of the costs, each rounded to the decimals first, written with those decimals.
QString SumDepartGetStatCost(const TDataSet &rows, int decimals);

class TfrmTopStockAmountWarningStatCondition : public TfrmStatCondition {
public:
    explicit TfrmTopStockAmountWarningStatCondition(QWidget *parent = nullptr);
};
class TfrmBottomStockAmountWarningStatCondition : public TfrmStatCondition {
public:
    explicit TfrmBottomStockAmountWarningStatCondition(QWidget *parent = nullptr);
};

// What both stock warnings do; Maximum picks the twin.
template <class Self, class DialogT, bool Maximum>
class TStockWarningWindow : public TStatPairWindow<Self, DialogT> {
public:
    explicit TStockWarningWindow(QWidget *parent);
    void TakeConditions(const DialogT &dialog) { this->SaveConditions(dialog, false); }
    void Run(); // RunStockWarning

protected:
    void Print(int mode) override;
};

class TfrmTopStockAmountWarningStat
    : public TStockWarningWindow<TfrmTopStockAmountWarningStat, TfrmTopStockAmountWarningStatCondition, true> {
public:
    explicit TfrmTopStockAmountWarningStat(QWidget *parent = nullptr) : TStockWarningWindow(parent) {}
};

class TfrmBottomStockAmountWarningStat
    : public TStockWarningWindow<TfrmBottomStockAmountWarningStat, TfrmBottomStockAmountWarningStatCondition, false> {
public:
    explicit TfrmBottomStockAmountWarningStat(QWidget *parent = nullptr) : TStockWarningWindow(parent) {}
};

class TfrmQualityAssureTimeWarningStatCondition : public TfrmStatCondition {
public:
    explicit TfrmQualityAssureTimeWarningStatCondition(QWidget *parent = nullptr);
    QSpinBox *sedtWarningDays = nullptr;
};

class TfrmQualityAssureTimeWarningStat
    : public TStatPairWindow<TfrmQualityAssureTimeWarningStat, TfrmQualityAssureTimeWarningStatCondition> {
public:
    explicit TfrmQualityAssureTimeWarningStat(QWidget *parent = nullptr);
    void FillDialog(Dialog &dialog) const;
    void TakeConditions(const Dialog &dialog);
    void Run(); // RunShelfLifeWarning

    int WarningDays = 0;

protected:
    void Print(int mode) override;
};
