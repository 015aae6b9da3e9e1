// The payment entry "付款单录入" and the receipt entry "收款单录入": one window in two
// configurations (MoneyBillTexts). A bill is one row: date, number, department with its bank
// and account, clerk, partner (supplier or client) with theirs, method, amount, kind and
// remark; the balance now of department and partner is shown beside it.
//
// The window gathers what is typed and picked and hands it to the money-bill services (check,
// save with postings, load); it only shows their messages and refreshes. Keys: Enter, Down
// and Up walk the entry order, Ctrl+N/S/W/P/X and Esc run the tool buttons, nothing acts
// while a lookup list is open, and a lookup's continuation never runs after the window is
// gone. The modification state begins with 修改 and ends with 新单 or a successful save; a
// new bill always carries the logged operator as its maker.
#pragma once

#include "cls_LinkUnit.h"
#include "frm_WorkWindow.h"
#include "fun_MoneyBills.h"
#include "fun_ShortcutKeys.h"
#include "fun_ShownSnapshot.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TDataSet;
class TStringGrid;

// The paper form both the entry and the browse windows draw; controls named as the payment
// windows name them (the receipt windows' object names are their own).
struct TMoneyBillPaper {
    QWidget *panel = nullptr;
    QLabel *Label1 = nullptr, *labyear = nullptr, *labmon = nullptr, *labday = nullptr, *Lablister = nullptr;
    QToolButton *btnDjrq = nullptr;
    QLineEdit *edtdjh = nullptr, *edtbmmc = nullptr, *edtbmkhh = nullptr, *edtbmzh = nullptr, *edtywy = nullptr, *edtgysmc = nullptr,
              *edtgyskhh = nullptr, *edtgyszh = nullptr, *edtyfzkye = nullptr, *edtfkje = nullptr, *edtbz = nullptr;
    QComboBox *cmbfkfs = nullptr, *cmbfkzl = nullptr;
};
// Builds the form on the panel; readOnly: every edit read-only and the lists disabled.
void BuildMoneyBillPaper(QWidget *panel, const TMoneyBillTexts &texts, bool readOnly, TMoneyBillPaper *paper);
// The balance shown: formatted with the amount decimals, red when it holds "-".
void ShowMoneyBalance(QLineEdit *edit, double balance);
// A stored bill on the form, with the current period's balance of its department and partner.
void ShowMoneyBill(const TMoneyBillPaper &paper, int kind, const TMoneyBillShown &bill);
// The print head of what the form shows, with the codes the window holds.
TMoneyPrintItems MoneyPrintItemsOf(const TMoneyBillPaper &paper, const QString &department, const QString &partner, const QString &maker);
// The 24-row head and the one-cell line grid a payment or receipt is printed from; PrintBill
// frees both.
TStringGrid *BuildMoneyHeadGrid(const TMoneyPrintItems &items);
TStringGrid *BuildMoneyLineGrid();

class TMoneyBillInputWindow : public TWorkWindow {
    Q_OBJECT

public:
    ~TMoneyBillInputWindow() override;

    const TMoneyBillTexts &Texts;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnNew = nullptr, *btnSave = nullptr, *btnMod = nullptr, *btnPreview = nullptr, *btnPrint = nullptr, *btnExit = nullptr;
    TMoneyBillPaper P;
    QLineEdit *edtdjrq = nullptr; // the calendar's target, hidden

    std::unique_ptr<TLink> FLink;
    std::unique_ptr<TDataSet> FLookupData;
    TBuMenInfo FDeptInfo;
    TCaiLiaoYuanInfo FClerkInfo;
    TGYSInfo FSupplierInfo;
    TKHInfo FClientInfo;
    QString FDate; // "YYYYMMDD"
    QString FDeptCode, FClerkCode, FPartnerCode;
    QString FOwnBank, FOwnAccount; // payments: the company's, read when the window opens
    QString FMakerCode, FMakerName;
    bool FEditMode = false;
    QString FEditNumber;
    QByteArray FEditStamp; // the stored bill's stamp as loaded or as last saved
    std::optional<QString> RightCode;

    // Operations of the window.
    int CanModifyBill(const QString &number) const;
    bool LoadBill(const QString &number);
    bool NewBill();
    bool CheckAndSaveBill(bool clearAfterSave);
    // The bill date from the calendar ("YYYY.MM.DD"); refused before the period's start.
    void SetBillDate(const QString &text);

    void btnNewClick();
    void btnSaveClick();
    void btnModClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnExitClick();
    void btnDjrqClick();

    // Lookups, each continued when its list closes.
    void LookupDepartment();
    void LookupClerk();
    void LookupPartner();
    // Takes the lookups' picks into the bill.
    void CommitLookups();
    bool LookupOpen() const;
    // The print head of the bill as shown.
    TMoneyPrintItems PrintItems() const;

    bool FormKeyDown(QKeyEvent *event);
    // The amount, the one field that takes a figure.
    QList<TFigureEntry> FigureEntries() const override;
    void FormShow() override;
    // Asked while the bill shows other than what was proposed, loaded or saved
    // (TShownSnapshot::Changed); 修改 and 新单 ask by the same rule.
    bool FormCloseQuery() override;
    void FormClose() override;

protected:
    TMoneyBillInputWindow(QWidget *parent, int kind);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Called from FormClose: the derived window empties its program-wide reference.
    virtual void ForgetWindow() = 0;

private:
    struct TStep {
        QWidget *control;
        std::function<void()> enter; // empty: as down
        QWidget *down;
        QWidget *up;
    };
    void buildTools();
    void buildSteps();
    bool stepKey(QWidget *control, QKeyEvent *event);
    // Where Enter, Down and Up take the focus from the step's control.
    TShortcutTable stepKeys(const TStep &step);
    // A key pressed in the window: a pick in a dropped list, the shortcuts, the amount's
    // filter, then the step keys; true when used up.
    bool keyPressed(QObject *watched, QKeyEvent *key);
    void afterLookup(const std::function<void()> &done);
    void showBalance();
    // The amount's text refused when it is no figure: the message in the amount's words, the
    // focus kept on it with the text selected; true when refused. Leaving the amount by a key
    // or a click, and a save, preview or print, ask this first.
    bool refuseAmount();
    void focusField(TMoneyField field);
    void printAfterSave(bool toPrinter);
    void showDate(const QString &ymd);
    // The fields, lists and date shown, and whether they differ from the bill as proposed,
    // loaded or saved.
    QStringList shownTexts() const;
    bool billChanged() const;

    QList<TStep> m_steps;
    TShortcutTable m_keys;
    QLineEdit *m_highlighted = nullptr;
    TShownSnapshot m_loaded; // the bill as proposed, called up or saved
};

class TfrmPaymentbillinput : public TMoneyBillInputWindow {
    Q_OBJECT
public:
    explicit TfrmPaymentbillinput(QWidget *parent = nullptr);

protected:
    void ForgetWindow() override;
};

class Tfrmgatheringbillinput : public TMoneyBillInputWindow {
    Q_OBJECT
public:
    explicit Tfrmgatheringbillinput(QWidget *parent = nullptr);

protected:
    void ForgetWindow() override;
};

extern QPointer<TfrmPaymentbillinput> frmPaymentbillinput;
extern QPointer<Tfrmgatheringbillinput> frmgatheringbillinput;
