// The column chooser "选择" behind the column button of the query and statistics windows.
//
// It lists a result grid's columns by title caption with a check mark for visibility and an
// order number, lets the user move entries up and down, and applies the choice to the grid
// ("应用") or applies it and saves order and visibility under the two registry keys the
// caller hands over ("保存"), so the grid opens with it next time. A column is known by its
// title caption, in the grid and in the registry alike.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class TDBGridEh;

class TfrmChoose : public QDialog {
public:
    // OrderKey and VisibleKey are full paths from HKEY_LOCAL_MACHINE, such as
    // "Software\Quarn\Morvane\Columns\Rkdmx\ColIndex" and "...\ColVisible".
    TfrmChoose(TDBGridEh *Grid, const QString &OrderKey, const QString &VisibleKey, QWidget *parent = nullptr);

    // Fills the list from the grid's columns in their current order.
    void FormShow();
    void btnUpClick();
    void btnDownClick();
    void BtnApplyClick();
    void BtnSaveClick();

    // The last grid column titled Caption; 0 when none is.
    int FindColumnByCaption(const QString &Caption) const;
    // Direction 0 up, 1 down; true when an entry moved.
    bool MoveChooserItem(int Direction);
    // Writes every column's position and visibility; true when both keys were written, else
    // why not in *why (the settings file's fault).
    bool SaveColumnLayout(QString *why);

    QTreeWidget *Lv = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnApply = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyToGrid();

    TDBGridEh *FGrid;
    QString FOrderKey;
    QString FVisibleKey;
};

// Shows the chooser for the grid modally (through the dialog seam) and frees it.
void ShowColumnChooser(TDBGridEh *Grid, const QString &OrderKey, const QString &VisibleKey, QWidget *parent);
