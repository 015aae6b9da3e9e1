// What the material archive window and the material browse window have in common: the
// tree of material codes by level on the left, the fields of the selected material with
// its photo on the right, the tool bar, the keys, locating a code in the tree, the level
// rebuild, printing, and the locate message of the material search.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_ShortcutKeys.h"
#include "WinMsg.h"

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLantra;
class TMaterial;

class TMaterialTreeForm : public TWorkWindow {
    Q_OBJECT
public:
    // editable: the archive window; otherwise the read-only browse window.
    TMaterialTreeForm(bool editable, const QString &caption, QWidget *parent = nullptr);
    ~TMaterialTreeForm() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *TbnExpand;
    QToolButton *TbnCollapse;
    QToolButton *Tbnup;
    QToolButton *Tbndown;
    QToolButton *TbnAdd = nullptr;    // the archive window only
    QToolButton *TbnDelete = nullptr; // the archive window only
    QToolButton *TbnSave = nullptr;   // the archive window only
    QToolButton *tbnQuery;
    QToolButton *TbnRefresh;
    QToolButton *Tbnpreview;
    QToolButton *Tbnprint;
    QToolButton *btn_dr = nullptr; // the archive window only: import
    QToolButton *TbnExit;
    QTreeWidget *trvMaterial;
    QWidget *Panel1;
    QLineEdit *edtClbm;
    QLineEdit *edtClhh;
    QLineEdit *edtclmc;
    QLineEdit *edtcltm;
    QLineEdit *edtclcd;
    QLineEdit *edtGgxh;
    QLineEdit *edtClsl;
    QLineEdit *edtJldw1;
    QLineEdit *edtJldw2;
    QLineEdit *edtdwbl2;
    QLineEdit *edtJldw3;
    QLineEdit *edtdwbl3;
    QLineEdit *edtZhjj;
    QLineEdit *edtJhcb;
    QLineEdit *edtZgkc;
    QLineEdit *edtZdkc;
    QComboBox *cmbCllb = nullptr; // the archive window only
    QLineEdit *edtBzq;
    QLabel *imgZp;
    QLabel *Panel2;                 // "照片": shown while there is no photo
    QPushButton *Button1 = nullptr; // 选择照片 (the archive window only)
    QPushButton *Button2 = nullptr; // 删除照片 (the archive window only)

    // Window state.
    std::unique_ptr<TLantra> PrintBridge;
    QList<int> LevelLengths;
    QList<bool> LevelFound;
    int CodeLevel = 0;

    // Handlers.
    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    // The one click handler of the tool buttons: acts on the sender's tag.
    void TbnExpandClick(QObject *sender);
    void trvMaterialExpanded(QTreeWidgetItem *node);
    void trvMaterialChange(QTreeWidgetItem *node);
    // Handles the window's keys before its controls; true when the key was used.
    bool FormKeyDown(QKeyEvent *event);
    // Message 1124 of the material search result.
    void WMLocateMaterial();
    // The archive window: a material typed (a field, the category or the photo) and not
    // saved is asked about before the window closes, however it closes.
    bool HoldsTypedData() const override { return m_editable && (Typed() || m_fieldsChanged); }

    // Routines.
    void ClearEdits();
    virtual void ShowMaterial(TMaterial &record);
    bool CheckCodeLevel(const QString &code);
    bool LocateCode(const QString &code, int level);
    void RefreshTree();
    void PrintMaterials(int mode);

    QTreeWidgetItem *RootNode() const { return m_root; }
    // The code of a node: the text before the first blank; empty for the root.
    static QString NodeCode(const QTreeWidgetItem *node);
    // Depth of a node in the tree: 0 for the root.
    static int TreeLevel(const QTreeWidgetItem *node);
    // The picture imgZp shows; null while there is no photo.
    QImage Picture() const { return m_picture; }
    bool HasPicture() const;
    mv::MsgHandle MessageHandle() const { return m_msgHandle; }
    bool IsEditable() const { return m_editable; }

protected:
    // The tool buttons by tag; the archive window adds its own.
    virtual void RunToolCommand(int tag);
    // The button a Ctrl key clicks; nullptr when the window has none for it.
    // The window's keys and the buttons they click.
    virtual TShortcutTable ShortcutKeys() const;
    // Enter in the code edit and in the shelf-life edit.
    virtual void CodeEditEnter();
    virtual void ShelfLifeEditEnter();
    virtual void ClearPicture();
    // After the expansion handler has shown its node.
    virtual void NodeShown() {}
    // Before the refresh drops every node of the tree.
    virtual void NodesDropped() {}

    // The category or the photo was changed by the user (the edits count their typing
    // themselves).
    void MarkFieldsChanged() { m_fieldsChanged = true; }
    // The fields show a stored material, a proposal or a saved one: nothing typed in them is
    // left to ask about.
    void ForgetFields();

    QToolButton *AddToolButton(const QString &caption, const QString &hint, int tag, int image);
    void SetPicture(const QImage &image);
    void SelectNode(QTreeWidgetItem *node);
    // The scheme Cljb read again; an empty list when it is missing or no scheme.
    QList<int> ReadLevelLengths();
    std::unique_ptr<TMaterial> NewRecord();
    // Grid of label and edit pairs on Panel1, filled by the constructor; the archive
    // window puts the category list and the photo buttons into it.
    QGridLayout *m_fields;
    QWidget *m_photoBox;
    QList<QWidget *> m_focusOrder;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QLineEdit *addField(const QString &label, int row, int column, int maxLength, const QString &unit = QString());
    void moveFocus(QWidget *from, bool forward);
    // Enter, Down and Up in the field: on along the focus order or back (the code and the
    // shelf life act on Enter).
    TShortcutTable FieldKeys(QWidget *field);
    // Typed text the field does not take.
    bool refusesTyped(const QWidget *field, const QString &typed) const;

    bool m_editable;
    bool m_fieldsChanged = false;
    QTreeWidgetItem *m_root = nullptr;
    QImage m_picture;
    mv::MsgHandle m_msgHandle = 0;
};
