// The material search: a dialog that builds a search statement from up to six conditions,
// and the result window that lists the matching materials and, on "定位", makes the window
// that asked select the chosen material (window message 1124).
#pragma once

#include "dmd_DataModule.h"
#include "fun_MaterialSearch.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The locate message the result window sends to the window that asked.
constexpr unsigned WM_LOCATEMATERIAL = 1124; // WM_USER + 100

// What the search carries from the dialog to the window that asked.
extern int SearchCaller;    // 1 the material archive window, 2 the browse window
extern QString LocatedCode; // the material chosen in the result window
extern int LocatedLevel;    // its level (f_jb)

class TfrmGoodsSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoodsSearch(QWidget *parent = nullptr);

    QCheckBox *CheckBox1; // 材料名称 (tag 0)
    QCheckBox *CheckBox2; // 材料货号 (tag 2)
    QCheckBox *CheckBox4; // 材料编码 (tag 1)
    QCheckBox *CheckBox5; // 材料条码 (tag 3)
    QCheckBox *CheckBox3; // 材料产地 (tag 4)
    QCheckBox *CheckBox6; // 规格型号 (tag 5)
    QLineEdit *EdtSpmc;
    QLineEdit *edtSphh;
    QLineEdit *edtSpbm;
    QLineEdit *edtsptm;
    QLineEdit *edtGysbm;
    QLineEdit *edtGysmc;
    QPushButton *BitBtn1; // 确定
    QPushButton *BitBtn2; // 退出

    void FormShow();
    // Builds the statement from the ticked boxes in the window's order; with at least one
    // condition it opens the result window. The dialog closes in every case.
    void BitBtn1Click();

private:
};

class TfrmGoodsSearchResult : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGoodsSearchResult(QWidget *parent = nullptr);
    ~TfrmGoodsSearchResult() override;

    QTableWidget *DBGrid1;
    TDataSet ADODataSet1;
    QPushButton *BitBtn1; // 定位
    QPushButton *BitBtn2; // 退出

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
};

// The result window while it is open (it frees itself when it closes).
extern QPointer<TfrmGoodsSearchResult> frmGoodsSearchResult;
