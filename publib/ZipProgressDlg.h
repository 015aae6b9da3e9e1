// The progress window of packing and unpacking.
#pragma once

#include "WinMsg.h"

#include <QDialog>
#include <QFrame>
#include <QString>

class QLabel;

namespace quarnpub {

// The bar: a sunken frame filled in solid blue from its left edge.
class ProgressBarFrame : public QFrame {
    Q_OBJECT
public:
    explicit ProgressBarFrame(QWidget *parent = nullptr);
    void setPercent(int percent);
    int percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};

// Modeless tool window without owner, shown at once; takes WM_ZIPPROGRESS (1029) with the
// percentage in wParam at handle(). DestroyWindow() closes it and frees the object.
class CZipProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 282, IDC_TEXT = 1002, IDC_BAR = 1129, IDC_PERCENT = 1130 };

    explicit CZipProgressDlg(const QString &caption);
    mv::MsgHandle handle() const;
    void DestroyWindow();

    // The texts bound to the controls: the caller's caption, the bar's (always empty) and
    // the percentage.
    QString m_strText;
    QString m_strBar;
    QString m_strPercent;

    QLabel *textLabel() const { return m_text; }
    QLabel *percentLabel() const { return m_percentLabel; }
    ProgressBarFrame *bar() const { return m_bar; }

private:
    void OnProgress(int percent);
    void UpdateData();

    QLabel *m_text = nullptr;
    ProgressBarFrame *m_bar = nullptr;
    QLabel *m_percentLabel = nullptr;
    mv::MessageReceiver *m_receiver = nullptr;
};

} // namespace quarnpub
