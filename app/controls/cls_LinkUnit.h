// The code lookup drop-down.
//
// An entry form hands TLink what the user typed into an edit box or a grid cell when Enter
// is pressed. TLink searches the current period's archive table of the kind, and either
// settles one row at once (copies it into the caller's result record and moves the focus on)
// or drops a report-style list of matching rows under the edit. While the list is up, its
// key, double-click and exit handlers drive the rest of the lookup: Enter walks a
// hierarchical code down one level or settles a row, the left arrow goes back up a level,
// Esc cancels. The bill objects derive from TLink, so each of them is a complete lookup too.
//
// Every lookup runs its queries on the caller's data set (on the main connection); what the
// user typed is bound as a value and matched literally ("%" and "_" are plain characters),
// codes compare without regard to case or trailing blanks. Database errors of a call go to
// the caller; errors raised inside the list's own handlers are shown in an error box.
//
// The lookup logic needs no form: the list is created hidden and takes the parent the caller
// gives (none at all is fine), and every handler can be called directly.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVariantList>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class TDataSet;
class TLink;
namespace mv {
class Connection;
}

// ---------------------------------------------------------------------------------------------
// Result records. A lookup clears the caller's record when it starts, so an empty code or
// name afterwards means that nothing was picked.

struct TCailiaoInfo {
    QString f_clbm;
    QString f_clhh;
    QString f_clmc;
    QString f_cltm;
    QString f_clcd;
    QString f_GgXh;
    double f_clsl = 0;  // tax rate in percent
    QString f_jldw1;    // standard unit
    QString f_Jldw2;    // medium package unit
    double f_dwbl2 = 0; // its ratio to the standard unit
    QString f_Jldw3;    // large package unit
    double f_dwbl3 = 0;
    int f_jb = 0;
    int f_mj = 0;
    double f_zhjj = 0; // last purchase price
    double f_jhcb = 0; // planned cost
    double f_zgkc = 0; // maximum stock
    double f_zdkc = 0; // minimum stock
    int f_bzq = 0;     // shelf life in days
};

struct TGYSInfo {
    QString f_gysbm;
    QString f_gysmc;
    QString f_zjf;
    QString f_gyslb;
    QString f_zczj;
    QString f_zxcl;
    QString f_Yzbm;
    QString f_Dz;
    QString f_Dh;
    QString f_cz;
    QString f_Http;
    QString f_Email;
    QString f_Khh;
    QString f_zh;
    QString f_Sh;
    QString f_Fr;
    QString f_Lxr;
    QString f_Snw;
    QString f_gyslx;
};

struct TKHInfo {
    QString f_bm;
    QString f_mc;
    QString f_zjf;
    QString f_zczj;
    QString f_yzbm;
    QString f_dz;
    QString f_dh;
    QString f_cz;
    QString f_http;
    QString f_Email;
    QString f_khh;
    QString f_zh;
    QString f_sh;
    QString f_Fr;
    QString f_Lxr;
    QString f_Snw;
    double f_Zdysk = 0;
};

struct TBuMenInfo {
    QString f_bmbm;
    QString f_bmmc;
    QString f_Fzr;
    QString f_jb; // the level as text
    int f_mj = 0;
};

struct TXMInfo {
    QString f_xmbm;
    QString f_xmmc;
    QString f_bz;
    QString f_jb; // the level as text
    int f_mj = 0;
};

struct TCangKuInfo {
    QString f_ckbm;
    QString f_ckmc;
    QString f_Fzr;
    QString f_dh;
    QString f_ip;
};

struct TcangWeiInfo {
    QString f_ckbm; // store room
    QString f_cwbm; // position
    QString f_bz;
};

struct TCaiLiaoYuanInfo {
    QString f_clybm;
    QString f_clymc;
    QString f_bmbm; // department
};

// A subject of the accounting product.
struct TKJKMInfo {
    QString KMDM; // code
    QString KMMC; // name
    QString KMFL; // class
    int KMJB = 0; // level
    int SFMJ = 0; // 1: the subject has a next level to open; any other value settles
};

// A bank account of a department. The first text is cleared by the lookup and never filled.
struct TBMYHInfo {
    QString f_bmbm;
    QString f_khh; // bank
    QString f_zh;  // account number
    QString f_dh;  // telephone
    QString f_dz;  // address
};

// ---------------------------------------------------------------------------------------------
// The drop-down list: a report-style list whose keys, double-click and loss of focus go to
// the lookup that owns it.

// Whether a key pressed on a drop-down list is a character the user typed on before seeing the
// list, which goes into the cell the list came from: printable text, no Ctrl or Alt.
bool TypedOverList(const QKeyEvent *event);

class TLinkListView : public QTreeWidget {
public:
    explicit TLinkListView(TLink *link);
    TLink *Link() const { return FLink; }
    // The selected row, or nullptr.
    QTreeWidgetItem *Selected() const;

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TLink *FLink;
};

// What changed in a list row (the list's change event).
enum TItemChange { ctText, ctImage, ctState };

// ---------------------------------------------------------------------------------------------
// The lookup.

class TLink {
public:
    TLink();
    virtual ~TLink();
    TLink(const TLink &) = delete;
    TLink &operator=(const TLink &) = delete;

    // --- lookups over the archives. Mode: see each kind; Text: what the user typed;
    // DataSet: the caller's data set on the main connection, on which the queries run;
    // Parent: hosts the list; Left, Top: the list's place in Parent (for a grid cell the
    // grid's left plus the widths of the columns before the cell, and (row + 1) x row
    // height plus the grid's top); Width, Height: the list's size, 0 keeps it; Result: the
    // caller's record; Edit: where Text came from; NextControl: takes the focus after a pick;
    // Color: the list's background.

    // Mode 0 code, 1 name, 2 article number, 3 barcode.
    void LookupMaterial(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                        TCailiaoInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    // Mode 0 code, any other the name.
    void LookupSupplier(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                        TGYSInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    void LookupClient(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                      TKHInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    void LookupDepartment(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                          TBuMenInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    // Cost items; every list starts with a row "不属于任何项目" that picks no cost item.
    void LookupProject(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                       TXMInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    // One match settles at once (the result filled, the focus on the next control), as in
    // every lookup; several are listed.
    void LookupStoreRoom(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                         TCangKuInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QColor &Color);
    // The clerks of the department, of every department above it and of none.
    void LookupMaterialMan(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                           TCaiLiaoYuanInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QString &DeptCode, const QColor &Color);
    // Mode 1: by position code; a store-room code limits the positions to that room.
    void LookupStorePosition(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                             TcangWeiInfo &Result, QLineEdit *Edit, QWidget *NextControl, const QString &StoreCode, const QColor &Color);
    // A settled kit leaves DataSet open on its contents: one row per material with the kit's
    // name f_tcmc, its code f_tcbm, the quantity per kit f_bzsl and every material column.
    void LookupKit(TDataSet *DataSet, quint8 Mode, const QString &Text, QWidget *Parent, int Left, int Top, int Width, int Height,
                   QLineEdit *Edit, QWidget *NextControl, const QColor &Color);

    // --- subjects of the accounting product (through DM->conn_Account) and the bank
    // accounts of a department.
    void LookupAccountSubject(quint8 Mode, const QString &Text, QWidget *Parent, TKJKMInfo &Result, int Left, int Top, QLineEdit *Edit,
                              QWidget *NextControl, const QColor &Color);
    void LookupDepartmentBank(quint8 Mode, const QString &Text, const QString &DeptCode, TDataSet *DataSet, QWidget *Parent, int Left,
                              int Top, int Width, int Height, TBMYHInfo &Result, QLineEdit *Edit, QWidget *NextControl,
                              const QColor &Color);

    // --- the list's handlers. Keys are Qt key codes; Enter may come as Key_Return or
    // Key_Enter.
    // A printable key typed while the list is shown goes on the edit the lookup came from,
    // which takes the focus back: the list closes and nothing typed is lost.
    void ListViewTypeAhead(const QString &Text);
    void ListViewKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ListViewDblClick(QObject *Sender);
    void ListViewExit(QObject *Sender);
    void ListViewChange(QObject *Sender, QTreeWidgetItem *Item, TItemChange Change);

    // --- code levels under the scheme of the running kind.
    // The number of scheme levels the code's length covers (0 for an empty code).
    int GetCodeLevel(const QString &Code) const;
    // The code of the row's grandparent level; sets Level to the code's level and
    // SearchText to the result.
    QString GetParentCode(const QString &Code);

    // True while the list is up. The list's own visibility flag, not whether its window
    // happens to be on screen.
    bool ListVisible() const;
    // What the owner does once the open list is closed, picked or cancelled: run once from
    // the event loop after the event that closed the list, and dropped when the context
    // object is gone by then (a window closed while its list was open). Owners continue
    // here instead of waiting in a loop of their own. A later call replaces an earlier one.
    void WhenListClosed(QObject *context, std::function<void()> done);
    // The list that closed last was typed over (ListViewTypeAhead): the lookup came to
    // nothing, and its edit has the focus back with the key typed in it. An owner's
    // continuation then leaves the focus, and a grid's editor, where they are: the keys typed
    // on, held meanwhile, belong to that edit, as typed slowly they would have gone there.
    bool ListTypedOver() const { return m_typedOver; }
    // The last lookup ended with nothing typed and nothing to list where none is a value (a
    // store room without positions, no project): the owner takes "none" and goes on, as after
    // a pick; a lookup left without a pick (Esc) or a text that matches nothing is no such end.
    bool NoneToList() const { return m_noneToList; }

    // One tree-coded archive: table, code and name columns, list titles of code mode.
    struct TreeKind;

    // --- state, as the owners and descendants see it.
    QString SearchBy; // suppliers and materials: "bm", "mc", "hh" or "tm"
    QString Kind;     // "KH", "CaiLiaoYuan", "GYS", "CaiLiao", "BuMen", "CangKu",
                      // "CangWei", "taocan", "XiangMu", "BmYh", "KJKM"
    TKJKMInfo *SubjectInfo = nullptr;
    TCailiaoInfo *MaterialInfo = nullptr;
    TBuMenInfo *DepartmentInfo = nullptr;
    TCangKuInfo *StoreRoomInfo = nullptr;
    TcangWeiInfo *PositionInfo = nullptr;
    TCaiLiaoYuanInfo *MaterialManInfo = nullptr;
    TGYSInfo *SupplierInfo = nullptr;
    TKHInfo *ClientInfo = nullptr;
    TXMInfo *ProjectInfo = nullptr;
    TBMYHInfo *BankInfo = nullptr;
    int Level = 0;      // 0: idle or no levels; else the level the next code search lists
    bool Exact = false; // the next search asks for one settled row
    QString SecondKey;  // second key of the picked row of a confirming kind
    QPointer<QLineEdit> Edit;
    QPointer<QWidget> NextControl;
    quint8 SubjectMode = 0;
    quint8 StoreRoomMode = 0;
    quint8 DepartmentMode = 0;
    quint8 PositionMode = 0;
    quint8 MaterialMode = 0;
    quint8 MaterialManMode = 0;
    quint8 SupplierMode = 0;
    quint8 ClientMode = 0;
    quint8 ProjectMode = 0;
    quint8 BankMode = 0;
    TDataSet *DataSetRef = nullptr;
    TDataSet *BankDataSet = nullptr;
    QPointer<QWidget> ListParent;
    int ListLeft = 0;
    int ListTop = 0;
    int ListHeight = 0;
    int ListWidth = 0;
    QColor ListColor;
    QString SearchText; // the typed text, later the code of the picked row
    QString DeptCode;   // limits the material clerks
    QString StoreCode;  // limits the positions
    TDataSet *KitDataSet = nullptr;
    std::unique_ptr<mv::Connection> AccConnection; // the accounting product's file database
    std::unique_ptr<TDataSet> AccDataSet;          // on AccConnection
    std::unique_ptr<TDataSet> SubjectDataSet;      // on DM->conn_Account
    QPointer<TLinkListView> ListView;

private:
    friend class TLinkListView;

    // Start of a lookup: remembers the arguments, clears the result, sets up the columns.
    void BeginLookup(const QString &kind, quint8 mode, const QString &text, TDataSet *dataSet, QWidget *parent, int left, int top,
                     int width, int height, QLineEdit *edit, QWidget *nextControl, const QColor &color, const QStringList &titles,
                     bool searchByMode);
    void SetColumns(const QStringList &titles, bool defaultWidths);
    void PlaceList(int left, int top);
    void AddRow(const QStringList &texts);
    void ShowList();
    void EndLookup();                        // hides the list and goes idle, nothing settled
    void TooManyFound();                     // more rows than a list holds: the notice, nothing settled
    void NothingFound(const QString &typed); // no row for a typed text: the notice, nothing settled
    void Settle();                           // goes idle after a pick, focus to NextControl
    void FocusNext();
    // A list whose parent window took it along is made anew, hidden.
    void EnsureList();
    // The list was hidden: hands the owner's continuation to the event loop.
    void ListClosed();
    QPointer<QObject> m_doneContext;
    std::function<void()> m_done;
    bool m_typedOver = false;
    bool m_noneToList = false;
    QString SchemeOfKind(const QString &kind) const;

    void RunTreeCodeSearch(const TreeKind &def, TDataSet &ds, const QString &text);
    void RunNameSearch(const TreeKind &def, TDataSet &ds, const QString &text, quint8 mode);
    void CopyTreeRow(const TreeKind &def, TDataSet &ds);
    void GoUpOneLevel();
    void RunKitSearch(TDataSet &ds, const QString &text);
    QString SubjectSource(QVariantList &values);
    void SettleSubject(TDataSet &ds);
    void AcceptSubject();
    void AcceptBank();
    void ReRun();
    // The keys of the list: Enter (or Right) takes the chosen row, Esc closes the list back to
    // the edit, Left goes up a level of a lookup by code.
    void AcceptSelectedRow();
    void ChooseNoProject();
    // What the lookup of the row's kind searches again for it; false for a kind that takes
    // no row.
    bool TakeSearchOfRow(const QString &caption, const QString &first);
    void CloseListToEdit();
    void LeftInList();
};

// Unit-wide code-level schemes (one digit per level: its code length), reloaded from the
// parameters "GYSJB", "BMJB", "CLJB" and "KHJB" by every TLink construction; and the
// department of the last bank-account lookup.
extern QString SupplierLevels;
extern QString DepartmentLevels;
extern QString MaterialLevels;
extern QString ClientLevels;
extern QString BankDeptCode;

// The codes of a code and of every level above it, the empty code first ("" "001" "001002"
// for 001002 under 333).
QStringList GetAncestorCodes(const QString &Scheme, const QString &Code);
// The same as the marks of an SQL in-list, "?,?,?", with the codes appended to Values in
// their order to be bound.
QString GetAncestorCodeList(const QString &Scheme, const QString &Code, QVariantList &Values);

// Values of the registry key AccountInterFace (created when missing); empty when absent.
QString ReadAccountInterface(const QString &Name);
QString ReadAccountSetId();
