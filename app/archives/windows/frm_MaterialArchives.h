// The material archive window "材料档案编辑": the user maintains the materials of the
// current period. From it materials are added (under the selected code, as a sibling, or as
// a copy of a sibling), changed and deleted, the level columns rebuilt, materials searched,
// a spreadsheet imported and the archive printed.
#pragma once

#include "dmd_DataModule.h"
#include "frm_MaterialTreeForm.h"

#include <QPointer>

class QAction;
class QMenu;

class TfrmMaterialArchives : public TMaterialTreeForm {
    Q_OBJECT
public:
    explicit TfrmMaterialArchives(QWidget *parent = nullptr);
    ~TfrmMaterialArchives() override;

    QMenu *pmnuMaterial;
    QAction *N1; // 增加同级别材料
    QAction *N4; // 增加并复制同级别材料
    QAction *N2; // 增加次级材料 (tag 4)
    QAction *N3; // 删除材料 (tag 5)
    // The data set the import reads the stored codes with.
    TDataSet adods;

    // Result of the last save: 1 inserted, 2 updated, 0 failed, 3 refused because the code
    // fits no level (0 also while a save was refused before it ran).
    int SaveResult = 0;
    // The node added by the last insert, selected again after the next expansion.
    QTreeWidgetItem *LastAddedNode = nullptr;

    // True when the material has no stock movement in the current period.
    bool MaterialHasNoBusiness(const QString &code);
    bool CheckUnitInput();
    // The numeric edits read as numbers (the shelf life as a whole number).
    bool CheckNumberInput();
    void AddChildMaterial();
    // True when a code was proposed.
    bool AddSiblingMaterial();
    void AddSiblingCopy();
    void DeleteMaterial();
    void SaveMaterial();
    // A save as the save button and Enter in the shelf-life edit run it: after a new
    // material, the next code of the same level is proposed at once.
    void SaveAndContinue();

    void btn_drClick();
    void Button1Click();
    void Button2Click();
    void N1Click() { AddSiblingMaterial(); }
    void N4Click() { AddSiblingCopy(); }
    void cmbCllbEnter();
    void cmbCllbDblClick();

protected:
    void RunToolCommand(int tag) override;
    TShortcutTable ShortcutKeys() const override;
    void CodeEditEnter() override;
    void ShelfLifeEditEnter() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void NodeShown() override;
    void NodesDropped() override;

private:
    // The selected node again, after the root, so that its fields are shown afresh.
    void Reselect(QTreeWidgetItem *node);
    // Proposes the next free code under the node for the level below it; empty when none.
    QString ProposeCode(QTreeWidgetItem *node, const QList<int> &lengths);
    void ReloadTree();
    QString TaxRateText() const;
};

// The window while it is open.
extern QPointer<TfrmMaterialArchives> frmMaterialArchives;
