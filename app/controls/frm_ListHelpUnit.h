// The list lookup dialog: a flat list from which the user picks one store room, material
// clerk, store-room position or bill number. Created by the picking routines for one pick,
// run modally and freed.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

class TfrmListHelp : public QDialog {
public:
    // Kind 1 store rooms, 3 material clerks, 4 positions of the store rooms whose code begins
    // with the filter, 8 live bill numbers beginning with the filter of the bill table that
    // g_sBillTableSuffix names. Fills the list.
    static TfrmListHelp *CreateForKind(QWidget *Owner, const QString &Filter, quint8 Kind);

    // After OK: kinds 1 and 3 "code name", kinds 4 and 8 the code alone.
    QString PickedText;
    quint8 HelpKind = 0;
    QString Filter;

    QTableWidget *lv = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    void FormShow();
    void btnOKClick();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);

    // Moves the buttons to the dialog's wider layout (the bill lists with supplier names).
    bool Wide() const { return FWide; }
    // The width the dialog needs to show its list whole, its margins kept.
    int NeededWidth() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TfrmListHelp(QWidget *owner, const QString &filter, quint8 kind);
    void Fill();
    void FillBillNumbers();
    void SetTitle(int column, const QString &title);
    void WidenColumnsToTexts();
    bool FWide = false;
};
