// The store-room archive window "仓库档案管理": code, name, person in charge, telephone and
// IP address of every store room of the current period, kept row by row, printed and
// imported from a spreadsheet.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class TfrmStoreRoomArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmStoreRoomArchives(QWidget *parent = nullptr);

    TAdvStringGrid *&sgdStoreRoom = Grid;
    QLineEdit *&edtStoreRoom = Editor;

    bool FillGrid() override;
    QString GetNextCode() override;
    void SaveRow(int row) override;
    // The row through the store-room service; a changed code moves in its one unit of work.
    bool SaveRowReplacing(int row, const QString &replaced) override;
    // The service's rule: the code in the period totals, by material and by batch.
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    bool DeleteAskedCode(const QString &code) override;
    std::unique_ptr<TFlatDocuments> PrintRecord() const override;
    TArchiveImportSpec ImportSpec() const override;
};

// The window while it is open.
extern QPointer<TfrmStoreRoomArchives> frmStoreRoomArchives;
