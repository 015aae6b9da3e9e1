// The operator dialog "编辑操作员": code, name and store room of an operator with the two
// permission boxes. The store room can be picked from a drop-down of the store rooms.
#pragma once

#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_OperatorAdmin.h"
#include "fun_ShortcutKeys.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TEditOpForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditOpForm(QWidget *parent = nullptr);
    ~TEditOpForm() override;

    QLineEdit *OpNoEdit;
    QLineEdit *OpNameEdit;
    QLineEdit *Oplsdedit;
    QCheckBox *CheckBox1; // "领料数量可录负值"
    QCheckBox *CheckBox2; // "入库单审核"
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // The store-room lookup and its result record.
    std::unique_ptr<TLink> Link;
    TCangKuInfo StoreRoomInfo;

    // Before showing: the boxes of an existing operator from its row.
    void FormShow();
    // What the user entered, trimmed, with both permissions.
    TOperatorEntry Entry() const;
    // Enter in the store-room field: the drop-down of the store rooms at the field.
    void OplsdeditLookup();
    // OK: a valid store room, code and name given; then the dialog closes with OK.
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter in the number, the name and the store room: on to the next, the last looks the
    // store room up.
    TShortcutTable FieldKeys(QObject *field);

private:
    TDataSet m_lookupData;
};
