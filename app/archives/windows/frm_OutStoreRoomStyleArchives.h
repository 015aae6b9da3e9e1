// The out-store type window "出库类型维护": number, name and remark of every out-store type of the
// current period, kept row by row and printed.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class TfrmOutStoreRoomStyleArchives : public TTypeArchiveForm {
    Q_OBJECT
public:
    explicit TfrmOutStoreRoomStyleArchives(QWidget *parent = nullptr);

    TAdvStringGrid *&sgdOutStoreRoomStyle = Grid;
    QLineEdit *&edtOutStoreRoomStyle = Editor;

protected:
    std::unique_ptr<TTypeDocuments> NewRecord(const QString &number, const QString &name, const QString &remark) const override;
};

// The window while it is open.
extern QPointer<TfrmOutStoreRoomStyleArchives> frmOutStoreRoomStyleArchives;
