// TfrmConvertWait: the small wait window shown while a long step runs: one label, a thin
// frame without a caption bar, on top of other windows and centred on the screen. Its users
// may replace the label's text before showing it.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;

class TfrmConvertWait : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConvertWait(QWidget *parent = nullptr);
    QLabel *Label1;
};

// The program-wide instance the core's wait seam shows and closes.
extern QPointer<TfrmConvertWait> frmConvertWait;

// Installs the wait window behind the core's ShowConvertWait and CloseConvertWait.
void InstallConvertWait();
