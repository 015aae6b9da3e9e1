// "打印参数设置": the print settings of the grid the preview shows, on five tabs (paper,
// heads, foots, table, columns). It edits the preview's engine and its column copy; Apply
// writes them and redraws the preview, nothing goes to the database.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"
#include "mdlOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QTextEdit;

namespace lantra {

class PagePicture;
class UpDown;
class clsPrint;
class frmPreview;

class LANTRA_EXPORT frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmPreview *preview);
    ~frmOptions() override;

    // ---- Frame and table tab ----
    void Form_Load();
    void tbsOptions_Click();
    void SelectNextTab();
    bool ValidateSettings();
    void LoadTableSettings();
    void ApplyTableAndPaper();
    void DrawColHeadSample();
    void DrawDataSample();
    void ChooseFont(QLineEdit *specBox);
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    TableSettings tableSettings() const;

    // ---- Head and foot tabs ----
    // One tab's controls and its working list; the head and foot tabs are twins.
    struct LineTab {
        bool head = true;
        HeadFootList lines; // cltHead / cltFoot
        qint16 cur = 0;     // iCurHead / iCurFoot
        QLineEdit *txtIndex = nullptr;
        UpDown *udIndex = nullptr;
        QCheckBox *chkVisible = nullptr;
        QCheckBox *chkPkg = nullptr;
        QLineEdit *txtFont = nullptr; // hidden: the font spec
        QPushButton *cmdFont = nullptr;
        QComboBox *cmbAlign = nullptr;
        QLineEdit *txtLeftRight = nullptr;
        UpDown *udLeftRight = nullptr;
        QLineEdit *txtTop = nullptr;
        UpDown *udTop = nullptr;
        QTextEdit *txtContent = nullptr; // heads: several lines
        QLineEdit *txtLine = nullptr;    // foots: one line
    };
    LineTab Head, Foot;
    void ShowHead(int n) { ShowLine(Head, n); }
    void ShowFoot(int n) { ShowLine(Foot, n); }
    void StoreHead() { StoreLine(Head); }
    void StoreFoot() { StoreLine(Foot); }
    void ShowLine(LineTab &tab, int n);
    void StoreLine(LineTab &tab);
    void EnableLineControls(LineTab &tab, bool enabled);
    void RefreshLineSample(LineTab &tab);
    void txtIndex_LostFocus(LineTab &tab);
    void cmbAlign_Click(LineTab &tab);
    QString lineContentText(const LineTab &tab) const;
    void setLineContentText(LineTab &tab, const QString &text);

    // ---- Column tab ----
    void FillColumnGrid();
    void StoreColumnGrid();
    // Opens the width editor on the current cell: with the typed text, or (empty) with
    // the cell's own text.
    void BeginCellEdit(const QString &typed);
    void PlaceCellEditor();
    // Esc, Enter, Up and Down in the width editor; true when the key was taken.
    bool HandleEditKey(int key);
    // Writes the editor's text into its cell and hides it.
    void CommitCellEdit();
    bool isEditing() const;
    void fgColAttr_KeyPress(const QString &text);
    void fgColAttr_DblClick(int row, int col);

    // ---- Paper tab ----
    void LoadPaperList();
    void SelectCurrentPaper();
    void cmbPaperSize_Click();
    void txtPaperWidth_Change();
    void txtPaperHeight_Change();
    void optOrientation_Click();
    PaperList cltPaper;
    bool bPaperEvents = false;

    // Controls.
    QTabBar *tbsOptions = nullptr;
    QStackedWidget *pages = nullptr;
    QWidget *picOptions[5] = {};
    QCheckBox *chkDefPrj = nullptr;
    QCheckBox *chkPkg = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;

    QLineEdit *txtFormRows = nullptr;
    UpDown *udFormRows = nullptr;
    QCheckBox *chkFormSpRow = nullptr;
    QCheckBox *chkFixHeight = nullptr;
    QLineEdit *txtFixHeight = nullptr;
    UpDown *udFixHeight = nullptr;
    QLineEdit *txtForms = nullptr;
    UpDown *udForms = nullptr;
    QLineEdit *txtFormDist = nullptr;
    UpDown *udFormDist = nullptr;
    QLineEdit *txtFixCols = nullptr;
    UpDown *udFixCols = nullptr;
    QLineEdit *txtSalaryHeight = nullptr;
    UpDown *udSalaryHeight = nullptr;
    QCheckBox *chkPageHead = nullptr;
    QCheckBox *chkPageFoot = nullptr;
    QCheckBox *chkPreNext = nullptr;
    QLineEdit *txtPreNextCol = nullptr;
    UpDown *udPreNextCol = nullptr;
    QCheckBox *chkZero = nullptr;
    QCheckBox *chkThousand = nullptr;
    QLineEdit *txtFormTop = nullptr;
    QLineEdit *txtFormBottom = nullptr;
    QLineEdit *txtFormLeft = nullptr;
    QLineEdit *txtFormRight = nullptr;
    UpDown *udMargins[4] = {};
    PagePicture *picColHeadSample = nullptr;
    QPushButton *cmdColHeadFont = nullptr;
    QLineEdit *txtColHeadFont = nullptr;
    PagePicture *picDataSample = nullptr;
    QPushButton *cmdDataFont = nullptr;
    QLineEdit *txtDataFont = nullptr;

    QTableWidget *fgColAttr = nullptr;
    QLineEdit *txtEdit = nullptr;
    QFrame *picFocus = nullptr;

    QComboBox *cmbPaperSize = nullptr;
    QLineEdit *txtPaperWidth = nullptr;
    UpDown *udPaperWidth = nullptr;
    QLineEdit *txtPaperHeight = nullptr;
    UpDown *udPaperHeight = nullptr;
    QRadioButton *optOrientation[2] = {};
    QLabel *picOrientation[2] = {};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPaperPage(QWidget *page);
    void buildLinePage(QWidget *page, LineTab &tab);
    void buildTablePage(QWidget *page);
    void buildColumnPage(QWidget *page);
    void drawSample(PagePicture *picture, const QString &spec);
    void followLocks();
    void showPaperSize(int index);
    void selectPaper(int index);
    int columnCount() const;

    frmPreview *m_preview;
    clsPrint *m_print;
    bool m_preNextLocked = false;
    int m_editRow = -1;
    int m_editCol = -1;
};

} // namespace lantra
