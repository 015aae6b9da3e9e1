// The out-store type window "出库类型维护": number, name and remark of every out-store type of the
// current period, kept row by row and printed.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class TfrmOutStoreRoomStyleArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmOutStoreRoomStyleArchives(QWidget *parent = nullptr);

    TAdvStringGrid *&sgdOutStoreRoomStyle = Grid;
    QLineEdit *&edtOutStoreRoomStyle = Editor;

    bool FillGrid() override;
    QString GetNextCode() override;
    void SaveRow(int row) override;
    // The number on the period's out-store lines.
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    QString PrintSql(QVariantList &values) const override;
};

// The window while it is open.
extern QPointer<TfrmOutStoreRoomStyleArchives> frmOutStoreRoomStyleArchives;
