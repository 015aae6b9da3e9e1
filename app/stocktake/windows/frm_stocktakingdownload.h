// The book-stock dialog "帐面库存提取": a count date and optional store-room and material
// filters; 确定 draws the date's book stock into the snapshot. Modal; logs its own entry and
// exit and says on closing whether the stock was drawn.
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tfrmstoretakingdownload : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmstoretakingdownload(QWidget *parent = nullptr);

    QLineEdit *edtDate = nullptr;
    QToolButton *btnrq = nullptr;
    QCheckBox *chkCkbm = nullptr;
    QLineEdit *edtCkbm = nullptr;
    QToolButton *spbckbm = nullptr;
    QCheckBox *chkClbm = nullptr;
    QLineEdit *edtClbm = nullptr;
    QToolButton *spbclbm = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnallselect = nullptr, *btnallclear = nullptr;

    enum TRunState { rsNone, rsDone, rsFailed };
    TRunState State() const { return m_state; }

    void btnrqClick();
    void spbckbmClick();
    void spbclbmClick();
    void btnallselectClick();
    void btnallclearClick();
    void btnOkClick();
    void FormClose();

protected:
    void done(int result) override;

private:
    QString m_rightCode;
    TRunState m_state = rsNone;
    bool m_closed = false;
};

// Shows the dialog modally and frees it (the query openers' command).
void ShowStocktakingDownloadForm();
