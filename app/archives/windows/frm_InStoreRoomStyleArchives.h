// The in-store type window "入库类型维护": number, name and remark of every in-store type of the
// current period, kept row by row and printed.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>

class TfrmInStoreRoomStyleArchives : public TTypeArchiveForm {
    Q_OBJECT
public:
    explicit TfrmInStoreRoomStyleArchives(QWidget *parent = nullptr);

    TAdvStringGrid *&sgdInStoreRoomStyle = Grid;
    QLineEdit *&edtInStoreRoomStyle = Editor;

protected:
    std::unique_ptr<TTypeDocuments> NewRecord(const QString &number, const QString &name, const QString &remark) const override;
};

// The window while it is open.
extern QPointer<TfrmInStoreRoomStyleArchives> frmInStoreRoomStyleArchives;
