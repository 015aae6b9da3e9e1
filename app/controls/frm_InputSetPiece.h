// The kit dialog of the in-store entry window: a kit code looked up into the window's kit
// data set, and the number of kits, which goes straight into the window's kit count. The
// window opens its kit data set before it shows the dialog and reads it after OK.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TLink;

// What the dialog works on in the in-store entry window.
struct TSetPieceHost {
    TDataSet *KitDataSet = nullptr; // receives the kit's contents
    double *KitCount = nullptr;     // the number of kits
};

class TfrmInputSetPiece : public QDialog {
public:
    TfrmInputSetPiece(QWidget *Owner, const TSetPieceHost &Host);
    ~TfrmInputSetPiece() override;

    QLabel *Label1 = nullptr;
    QLineEdit *edtBm = nullptr;
    QPushButton *spnbm = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edtMc = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *EdtNumber = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormCreate();
    void EdtNumberChange();
    // Looks the kit code up (a list under the code edit when several kits match) and shows
    // the kit's code and name.
    void spnbmClick();

    TSetPieceHost Host;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TLink> m_kitLink; // the kit lookup while its list is open
};
