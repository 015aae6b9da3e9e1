// The in-store type window "入库类型维护": number, name and remark of every in-store type of the
// current period, kept row by row and printed.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class TfrmInStoreRoomStyleArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmInStoreRoomStyleArchives(QWidget *parent = nullptr);

    TAdvStringGrid *&sgdInStoreRoomStyle = Grid;
    QLineEdit *&edtInStoreRoomStyle = Editor;

    bool FillGrid() override;
    QString GetNextCode() override;
    void SaveRow(int row) override;
    // The number on the period's in-store lines.
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    QString PrintSql(QVariantList &values) const override;
};

// The window while it is open.
extern QPointer<TfrmInStoreRoomStyleArchives> frmInStoreRoomStyleArchives;
