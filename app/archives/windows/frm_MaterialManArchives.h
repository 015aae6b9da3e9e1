// The material-clerk window "业务员档案管理": code, name and department of every clerk of
// the current period. The department is picked by name from a list that opens over its
// cell; the clerk is stored with that department's code.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class QListWidget;

class TfrmMaterialManArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmMaterialManArchives(QWidget *parent = nullptr);

    QListWidget *lsbMaterialMan;
    TAdvStringGrid *&sgdMaterialMan = Grid;
    QLineEdit *&edtMaterialMan = Editor;

    void FormShow() override;
    void GridSelectCell(int col, int row) override;
    // The picked department name into the editor and the row's third cell.
    void lsbMaterialManDblClick();
    void lsbMaterialManKeyDown(int key);
    void lsbMaterialManExit();

    bool FillGrid() override;
    QString GetNextCode() override;
    void SaveRow(int row) override;
    // The row through the clerk service; a changed code moves in its one unit of work.
    bool SaveRowReplacing(int row, const QString &replaced) override;
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    bool DeleteAskedCode(const QString &code) override;
    std::unique_ptr<TFlatDocuments> PrintRecord() const override;
    TArchiveImportSpec ImportSpec() const override;

protected:
    void CellEntered() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenList();
};

// Where a list picker opens: under the editor with its left edge and width, 150 pixels
// high, or above it when the editor's top is 250 pixels or lower in the window.
QRect FlatListPickerRect(const QRect &editor);

// The window while it is open.
extern QPointer<TfrmMaterialManArchives> frmMaterialManArchives;
