// What the two print dialogs "打印" share: the frame "参数" with the page range and the copies,
// "套打", "确定" and "取消", the values the caller reads after the dialog, and the checks of
// the boxes. The preview's dialog adds odd or even pages; StartPrint's adds the arrows and the
// scheme list.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lantra {

class LANTRA_EXPORT PrintRangeDialog : public QDialog {
    Q_OBJECT
public:
    qint16 TotalPages = 0;
    qint16 FromPage = 1;
    qint16 ToPage = 1;
    qint16 Copies = 1;
    bool Pkg = false;
    bool Ok = false;

    QLineEdit *txtFromPage = nullptr;
    QLineEdit *txtToPage = nullptr;
    QLineEdit *txtCopies = nullptr;
    QCheckBox *chkNoLine = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    // The title "打印", a fixed border, and the three boxes in the frame; the window makes what
    // else it has in the frame, then placeRangeRows, then makeButtons, so the keyboard walks
    // the controls in the order they stand.
    PrintRangeDialog(QWidget *parent, const QString &name);
    // The rows "打印范围：从 … 页到 … 页" and "份    数：", each box with what stands right
    // of it (nothing when null).
    void placeRangeRows(QWidget *afterFrom, QWidget *afterTo, QWidget *afterCopies);
    // "套打", "确定" (the default) and "取消", in this order.
    void makeButtons();
    // The boxes show the whole document once: 1 to TotalPages, one copy.
    void showWholeRange();
    // The page range and copies taken rounded, with "套打"; on a bad entry the message is
    // shown and false returned, Ok staying false.
    bool takeEntries();

    QGroupBox *m_frame = nullptr;
    QGridLayout *m_grid = nullptr; // the frame's rows; a window adds its own below the two
};

} // namespace lantra
