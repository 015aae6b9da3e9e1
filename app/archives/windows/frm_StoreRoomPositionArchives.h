// The store-room position window "仓位档案管理": the user first picks a store room, then keeps
// its positions (named freely, with a remark) row by row. Every test works within the
// chosen store room; print lists the positions of all store rooms.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class QComboBox;
class QLabel;

class TfrmStoreRoomPositionArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmStoreRoomPositionArchives(QWidget *parent = nullptr);

    QWidget *ww;
    QLabel *Label1;
    QComboBox *CmbStoreRoomPosition;
    TAdvStringGrid *&sgdStoreRoomPosition = Grid;
    QLineEdit *&edtStoreRoomPosition = Editor;

    // The code of the store room chosen in the list (held with its name); empty when none is
    // chosen.
    QString StoreCode() const;

    void FormShow() override;
    void CmbStoreRoomPositionChange();
    void EditorExit() override;
    void tbAddClick() override;
    void PrintArchive(int mode) override;

    bool FillGrid() override;
    QString GetNextCode() override { return QString(); }
    void SaveRow(int row) override;
    // The row through the position service within the chosen store room; a renamed position
    // moves in its one unit of work.
    bool SaveRowReplacing(int row, const QString &replaced) override;
    bool CheckCodeCell() override;
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    bool DeleteAskedCode(const QString &code) override;
    std::unique_ptr<TFlatDocuments> PrintRecord() const override;
    TArchiveImportSpec ImportSpec() const override;

protected:
    void MoveAfterEnter() override;
    void LayoutPanel() override;

private:
    // A save refused for want of its store room keeps the row as typed.
    void KeepTypedRow(int row, const QString &replaced);
    // Add has appended its row for the store room chosen now.
    bool m_addedForChoice = false;
};

// The window while it is open.
extern QPointer<TfrmStoreRoomPositionArchives> frmStoreRoomPositionArchives;
