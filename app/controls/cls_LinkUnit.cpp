#include "cls_LinkUnit.h"

#include "Database.h"
#include "HeldKey.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_NameIndexParts.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <atomic>

QString SupplierLevels;
QString DepartmentLevels;
QString MaterialLevels;
QString ClientLevels;
QString BankDeptCode;

namespace {

// A name search lists at most this many rows; more, and the user has to type more.
constexpr int kMaxListRows = 1000;
// Width of a list column that the rows will widen anyway, and the list's first size.
constexpr int kDefaultColumnWidth = 50;
constexpr int kInitialListWidth = 250;
constexpr int kInitialListHeight = 150;

const QString kNoProject = QStringLiteral("不属于任何项目");

QString uniqueAccountConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("Morvane_link_account_%1").arg(++counter);
}

QString materialDisplayName(const TDataSet &ds)
{
    const QString name = ds.text(QStringLiteral("f_clmc"));
    const QString spec = ds.text(QStringLiteral("f_ggxh"));
    return spec.trimmed().isEmpty() ? name : name + QLatin1Char('[') + spec + QLatin1Char(']');
}

void showHandlerError(const QString &message)
{
    // What the class library did with an exception that reached an event handler.
    mv::messageBox(message, g_sApplicationTitle, mv::MB_OK, mv::MB_ICONERROR);
}

// Keys typed ahead of a lookup's answer. Between the key that closes a list and the owner's
// continuation (which moves the editor on to the next cell) the keys already typed would
// reach the control the lookup started from, and the continuation would place the editor
// over them: a quantity typed blind after a picked material was lost. While a continuation
// is on its way the keys bound for the owner's window are held, and once it has run they
// are handed, in order, to whichever control then has the focus. A held key that starts
// another wait holds the rest again. Keys for another window (a message box) pass.
class TKeyHold : public QObject {
public:
    static TKeyHold &instance()
    {
        static QPointer<TKeyHold> hold;
        if (!hold) {
            hold = new TKeyHold;
            hold->setParent(QCoreApplication::instance());
        }
        return *hold;
    }

    void Begin(QWidget *window)
    {
        if (!window)
            return;
        m_window = window;
        if (!m_filtering) {
            QCoreApplication::instance()->installEventFilter(this);
            m_filtering = true;
        }
    }

    void End()
    {
        m_window.clear();
        // The keys handed on pass this filter again: they must not empty the list of those
        // still to come (the first is often the release of the Enter that closed the list).
        const bool wasReplaying = m_replaying;
        m_replaying = true;
        const auto restore = qScopeGuard([this, wasReplaying] { m_replaying = wasReplaying; });
        while (!m_window && !m_keys.isEmpty()) {
            const THeldKey k = m_keys.takeFirst();
            if (!k.receiver)
                continue;
            // The control with the focus in the key's window now (in a window that is not the
            // active one, the control it would give the focus to).
            QWidget *top = k.receiver->window();
            QWidget *target = QApplication::focusWidget();
            if (!target || target->window() != top)
                target = top->focusWidget() ? top->focusWidget() : k.receiver.data();
            k.key.sendTo(target);
        }
        if (!m_window && m_filtering) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_filtering = false;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        if (!m_window) {
            // The window went before its continuation ran: nothing is waited for.
            if (!m_replaying)
                m_keys.clear();
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        m_keys.append({mv::HeldKey::of(static_cast<QKeyEvent *>(event)), widget});
        return true;
    }

private:
    struct THeldKey {
        mv::HeldKey key;
        QPointer<QWidget> receiver;
    };
    QPointer<QWidget> m_window;
    QList<THeldKey> m_keys;
    bool m_filtering = false;
    bool m_replaying = false;
};

} // namespace

// One tree-coded archive: table, code and name columns and the list titles of code mode.
struct TLink::TreeKind {
    const char *kind;
    const char *suffix;
    const char *code;
    const char *name;
    const char *codeTitle;
    const char *nameTitle;
};

namespace {

const TLink::TreeKind *treeKindOf(const QString &kind);

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

TLinkListView::TLinkListView(TLink *link) : QTreeWidget(nullptr), FLink(link)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

QTreeWidgetItem *TLinkListView::Selected() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

bool TypedOverList(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

void TLinkListView::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    const bool ours = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Right || key == Qt::Key_Left;
    QPointer<TLinkListView> self(this);
    if (!ours && TypedOverList(event)) {
        FLink->ListViewTypeAhead(event->text());
        event->accept();
        return;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && selectedItems().isEmpty() && topLevelItemCount() > 0) {
        // A list that chose nothing: the first arrow chooses the first row.
        setCurrentItem(topLevelItem(0));
        event->accept();
        return;
    }
    try {
        FLink->ListViewKeyDown(this, key, event->modifiers());
    } catch (const std::exception &e) {
        showHandlerError(ErrorText(e));
    }
    if (!self)
        return;
    // The keys the lookup acts on never reach a dialog's default or cancel button.
    if (ours) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TLinkListView::hideEvent(QHideEvent *event)
{
    QTreeWidget::hideEvent(event);
    // Only a list hidden on its own counts, not one whose window goes out of sight.
    if (isHidden())
        FLink->ListClosed();
}

void TLinkListView::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    // Another window coming to the front (a message box) is no move to another control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        FLink->ListViewExit(this);
    } catch (const std::exception &e) {
        showHandlerError(ErrorText(e));
    }
}

void TLinkListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPointer<TLinkListView> self(this);
    QTreeWidget::mouseDoubleClickEvent(event);
    if (!self)
        return;
    try {
        FLink->ListViewDblClick(this);
    } catch (const std::exception &e) {
        showHandlerError(ErrorText(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

TLink::TLink()
    : AccConnection(std::make_unique<mv::Connection>(uniqueAccountConnectionName())),
      AccDataSet(std::make_unique<TDataSet>(AccConnection.get())),
      SubjectDataSet(std::make_unique<TDataSet>(DM ? &DM->conn_Account : nullptr))
{
    EnsureList();
    Level = 0;
    Exact = false;
    // Every lookup object refreshes the schemes, so a scheme changed by the parameter editor
    // holds for every lookup made after it. Without a database there is nothing to read.
    try {
        if (DM && MainConnection().isOpen()) {
            mv::Connection &conn = MainConnection();
            SupplierLevels = GetSysParam(QStringLiteral("GYSJB"), conn);
            MaterialLevels = GetSysParam(QStringLiteral("CLJB"), conn);
            DepartmentLevels = GetSysParam(QStringLiteral("BMJB"), conn);
            ClientLevels = GetSysParam(QStringLiteral("KHJB"), conn);
        }
    } catch (const mv::DbError &e) {
        // The lookup still works with the schemes read before; the user learns why the
        // code levels may be out of date.
        showHandlerError(DatabaseFailureReason(e));
    }
}

TLink::~TLink()
{
    m_done = nullptr;
    // The list may have gone with a parent window already.
    delete ListView.data();
    AccDataSet.reset();
    AccConnection.reset();
    SubjectDataSet.reset();
}

bool TLink::ListVisible() const
{
    return ListView && !ListView->isHidden();
}

void TLink::WhenListClosed(QObject *context, std::function<void()> done)
{
    m_doneContext = context;
    m_done = std::move(done);
}

void TLink::ListClosed()
{
    if (!m_done)
        return;
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    QObject *context = m_doneContext.data();
    m_doneContext.clear();
    if (!context)
        return;
    // Queued: the key or click that closed the list finishes first, and a window deleted
    // in the meantime takes the call with it. Keys typed meanwhile wait for it.
    QWidget *window = qobject_cast<QWidget *>(context);
    TKeyHold::instance().Begin(window);
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done)] {
            struct TRelease {
                ~TRelease() { TKeyHold::instance().End(); }
            } release;
            done();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// The list's set-up, shared by the kinds

void TLink::SetColumns(const QStringList &titles, bool defaultWidths)
{
    ListView->clear();
    ListView->setColumnCount(0);
    ListView->setColumnCount(int(titles.size()));
    ListView->setHeaderLabels(titles);
    const int a = QFontMetrics(ListView->font()).horizontalAdvance(QLatin1Char('a'));
    for (int i = 0; i < titles.size(); ++i)
        ListView->setColumnWidth(i, defaultWidths ? kDefaultColumnWidth : 15 * a);
    if (!defaultWidths)
        ListView->resize(32 * a, ListView->height());
}

void TLink::PlaceList(int left, int top)
{
    int x = left;
    int y = top;
    // A list near the right or bottom edge of its parent moves left or up to stay inside.
    if (QWidget *parent = ListView->parentWidget()) {
        const QRect client = parent->rect();
        if (left + ListView->width() > client.width())
            x = client.width() - ListView->width();
        if (top + ListView->height() > client.height())
            y = client.height() - ListView->height();
    }
    ListView->move(x, y);
}

void TLink::BeginLookup(const QString &kind, quint8 mode, const QString &text, TDataSet *dataSet, QWidget *parent, int left, int top,
                        int width, int height, QLineEdit *edit, QWidget *nextControl, const QColor &color, const QStringList &titles,
                        bool searchByMode)
{
    m_noneToList = false;
    DataSetRef = dataSet;
    ListParent = parent;
    ListLeft = left;
    ListTop = top;
    ListHeight = height;
    ListWidth = width;
    ListColor = color;
    SearchText = text;
    if (!ListView->parentWidget() && parent) {
        ListView->setParent(parent);
        ListView->hide();
    }
    ListView->setSortingEnabled(false);
    Kind = kind;
    Edit = edit;
    NextControl = nextControl;
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = ListView->palette();
    pal.setColor(QPalette::Base, color);
    ListView->setPalette(pal);
    if (searchByMode) {
        static const char *const kSearchBy[] = {"bm", "mc", "hh", "tm"};
        SearchBy = QLatin1String(mode < 4 ? kSearchBy[mode] : "bm");
    }
    SetColumns(titles, searchByMode);
    if (height != 0)
        ListView->resize(ListView->width(), height);
    if (width != 0)
        ListView->resize(width, ListView->height());
    PlaceList(left, top);
}

void TLink::AddRow(const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(ListView.data(), texts);
    ListViewChange(ListView, item, ctText);
}

void TLink::ShowList()
{
    m_typedOver = false;
    ListView->show();
    ListView->raise();
    if (ListView->isEnabled())
        ListView->setFocus(Qt::OtherFocusReason);
    if (SearchText.trimmed().isEmpty()) {
        // Nothing was typed: the list offers every candidate and chooses none, so an Enter
        // meant to pass the field takes nobody; Down or a click chooses. No row is current
        // either, so none is drawn as if chosen (the view would make its first row current
        // when it takes the focus): the row shown highlighted is always the one Enter takes.
        ListView->setCurrentIndex(QModelIndex());
        ListView->clearSelection();
        return;
    }
    if (QTreeWidgetItem *first = ListView->topLevelItem(0)) {
        ListView->setCurrentItem(first);
        first->setSelected(true);
    }
}

void TLink::FocusNext()
{
    if (NextControl && NextControl->isEnabled() && !NextControl->isHidden())
        NextControl->setFocus(Qt::OtherFocusReason);
}

void TLink::EndLookup()
{
    ListView->hide();
    Level = 0;
    Exact = false;
    SearchText.clear();
}

namespace {

// A project and a store position may stay empty: with none typed and none to list, "no
// project" or "no position" is the value (a store room without positions takes lines).
bool MayStayEmpty(const QString &kind)
{
    return kind == QLatin1String("XiangMu") || kind == QLatin1String("CangWei");
}

} // namespace

void TLink::NothingFound(const QString &typed)
{
    EndLookup();
    // Every lookup ends in a list, a value or a message: a typed text that matches nothing is
    // said, and so is nothing typed where there is nothing to list (no material man), so the
    // user does not wait for a list that never comes.
    if (typed.trimmed().isEmpty() && MayStayEmpty(Kind)) {
        m_noneToList = true;
        return;
    }
    const QString text = typed.trimmed().isEmpty() ? QStringLiteral("没有可供选择的记录！")
                                                   : QStringLiteral("没有找到与“%1”相符的记录！").arg(typed.trimmed());
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
    if (Edit && Edit->isEnabled() && !Edit->isHidden())
        Edit->setFocus(Qt::OtherFocusReason);
}

void TLink::TooManyFound()
{
    EndLookup();
    // Rather than a list nobody can read, or nothing at all: the user narrows the text.
    mv::messageBox(QStringLiteral("符合条件的记录超过%1条，请多输入几个字缩小查找范围！").arg(kMaxListRows), QStringLiteral("提示"),
                   mv::MB_OK, mv::MB_ICONINFORMATION);
    if (Edit && Edit->isEnabled() && !Edit->isHidden())
        Edit->setFocus(Qt::OtherFocusReason);
}

void TLink::Settle()
{
    FocusNext();
    ListView->hide();
    Level = 0;
    Exact = false;
    SearchText.clear();
}

void TLink::EnsureList()
{
    if (ListView)
        return;
    ListView = new TLinkListView(this);
    ListView->hide();
    ListView->resize(kInitialListWidth, kInitialListHeight);
}

QString TLink::SchemeOfKind(const QString &kind) const
{
    if (kind == QLatin1String("GYS"))
        return SupplierLevels;
    if (kind == QLatin1String("BuMen"))
        return DepartmentLevels;
    if (kind == QLatin1String("CaiLiao"))
        return MaterialLevels;
    if (kind == QLatin1String("KH"))
        return ClientLevels;
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Tree discipline

namespace {

const TLink::TreeKind kTreeKinds[] = {
    {"CaiLiao", "_clda", "f_clbm", "f_clmc", "材料编码", "材料名称及规格型号"},
    {"GYS", "_gysda", "f_gysbm", "f_gysmc", "供应商编码", "供应商名称"},
    {"KH", "_khda", "f_bm", "f_mc", "编码", "名称"},
    {"BuMen", "_bmda", "f_bmbm", "f_bmmc", "部门编码", "部门名称"},
    {"XiangMu", "_xmcbda", "f_xmbm", "f_xmmc", "项目编码", "项目名称"},
};

const TLink::TreeKind *treeKindOf(const QString &kind)
{
    for (const TLink::TreeKind &def : kTreeKinds)
        if (kind == QLatin1String(def.kind))
            return &def;
    return nullptr;
}

QString tableOf(const char *suffix)
{
    return mv::periodTable(g_sCurPeriod, QLatin1String(suffix));
}

TDataSet &requireDataSet(TDataSet *ds)
{
    if (!ds)
        throw mv::DbError(QStringLiteral("查找没有数据集"));
    return *ds;
}

bool isMaterials(const TLink::TreeKind &def)
{
    return qstrcmp(def.kind, "CaiLiao") == 0;
}

QStringList treeCodeRow(const TLink::TreeKind &def, const TDataSet &ds)
{
    const QString code = ds.text(QLatin1String(def.code));
    return {code, isMaterials(def) ? materialDisplayName(ds) : ds.text(QLatin1String(def.name))};
}

} // namespace

void TLink::CopyTreeRow(const TreeKind &def, TDataSet &ds)
{
    const QString kind = QLatin1String(def.kind);
    auto t = [&ds](const char *f) { return ds.text(QLatin1String(f)); };
    auto d = [&ds](const char *f) { return ds.value(QLatin1String(f)).toDouble(); };
    auto i = [&ds](const char *f) { return ds.value(QLatin1String(f)).toInt(); };
    if (kind == QLatin1String("CaiLiao") && MaterialInfo) {
        TCailiaoInfo &r = *MaterialInfo;
        r.f_clbm = t("f_clbm");
        r.f_clhh = t("f_clhh");
        r.f_clmc = t("f_clmc");
        r.f_cltm = t("f_cltm");
        r.f_clcd = t("f_clcd");
        r.f_GgXh = t("f_GgXh");
        r.f_clsl = d("f_clsl");
        r.f_jldw1 = t("f_jldw1");
        r.f_Jldw2 = t("f_Jldw2");
        r.f_dwbl2 = d("f_dwbl2");
        r.f_Jldw3 = t("f_Jldw3");
        r.f_dwbl3 = d("f_dwbl3");
        r.f_jb = i("f_jb");
        r.f_mj = i("f_mj");
        r.f_zhjj = d("f_zhjj");
        r.f_jhcb = d("f_jhcb");
        r.f_zgkc = d("f_zgkc");
        r.f_zdkc = d("f_zdkc");
        r.f_bzq = i("f_bzq");
    } else if (kind == QLatin1String("GYS") && SupplierInfo) {
        TGYSInfo &r = *SupplierInfo;
        r.f_gysbm = t("f_gysbm");
        r.f_gysmc = t("f_gysmc");
        r.f_zjf = t("f_zjf");
        r.f_gyslb = t("f_gyslb");
        r.f_zczj = t("f_zczj");
        r.f_zxcl = t("f_zxcl");
        r.f_Yzbm = t("f_Yzbm");
        r.f_Dz = t("f_Dz");
        r.f_Dh = t("f_Dh");
        r.f_cz = t("f_cz");
        r.f_Http = t("f_Http");
        r.f_Email = t("f_Email");
        r.f_Khh = t("f_Khh");
        r.f_zh = t("f_zh");
        r.f_Sh = t("f_Sh");
        r.f_Fr = t("f_Fr");
        r.f_Lxr = t("f_Lxr");
        r.f_Snw = t("f_Snw");
        r.f_gyslx = t("f_gyslx");
    } else if (kind == QLatin1String("KH") && ClientInfo) {
        TKHInfo &r = *ClientInfo;
        r.f_bm = t("f_bm");
        r.f_mc = t("f_mc");
        r.f_zjf = t("f_zjf");
        r.f_zczj = t("f_zczj");
        r.f_yzbm = t("f_yzbm");
        r.f_dz = t("f_dz");
        r.f_dh = t("f_dh");
        r.f_cz = t("f_cz");
        r.f_http = t("f_http");
        r.f_Email = t("f_Email");
        r.f_khh = t("f_khh");
        r.f_zh = t("f_zh");
        r.f_sh = t("f_sh");
        r.f_Fr = t("f_Fr");
        r.f_Lxr = t("f_Lxr");
        r.f_Snw = t("f_Snw");
        r.f_Zdysk = d("f_Zdysk");
    } else if (kind == QLatin1String("BuMen") && DepartmentInfo) {
        TBuMenInfo &r = *DepartmentInfo;
        r.f_bmbm = t("f_bmbm");
        r.f_bmmc = t("f_bmmc");
        r.f_Fzr = t("f_Fzr");
        r.f_jb = t("f_jb");
        r.f_mj = i("f_mj");
    } else if (kind == QLatin1String("XiangMu") && ProjectInfo) {
        TXMInfo &r = *ProjectInfo;
        r.f_xmbm = t("f_xmbm");
        r.f_xmmc = t("f_xmmc");
        r.f_bz = t("f_bz");
        r.f_jb = t("f_jb");
        r.f_mj = i("f_mj");
    }
}

void TLink::RunTreeCodeSearch(const TreeKind &def, TDataSet &ds, const QString &text)
{
    const QString table = tableOf(def.suffix);
    const QString code = QLatin1String(def.code);
    const QString name = QLatin1String(def.name);
    const QString pattern = mv::likePattern(text, mv::LikeMode::Prefix);
    // Typed codes are looked up through the code's index, so a keystroke costs the same
    // over a thousand materials or a million.
    const QString startsWith = mv::textPrefixLike(code, ds.connection() ? ds.connection()->kind() : mv::DbKind::Sqlite);

    ds.open(QStringLiteral("Select min(f_jb) as minjb,max(f_jb) as maxjb from ") + table + QStringLiteral(" where ") + startsWith,
            {pattern});
    const int minLevel = ds.value(QStringLiteral("minjb")).toInt();
    const int maxLevel = ds.value(QStringLiteral("maxjb")).toInt();
    if (minLevel == maxLevel)
        Exact = true;
    if (Level == 0 || maxLevel < Level)
        Level = minLevel;

    const QString order = QStringLiteral(" order by ") + code + QLatin1Char(',') + name;
    if (Exact)
        ds.open(QStringLiteral(" select * from ") + table + QStringLiteral(" where ") + startsWith + order, {pattern});
    else
        ds.open(QStringLiteral(" select * from ") + table + QStringLiteral(" where ") + startsWith + QStringLiteral(" and f_jb=?") + order,
                {pattern, Level});

    if (ds.isEmpty()) {
        NothingFound(text);
        return;
    }
    if (maxLevel == Level && ds.recordCount() == 1 && maxLevel == minLevel) {
        CopyTreeRow(def, ds);
        Settle();
        return;
    }
    if (qstrcmp(def.kind, "XiangMu") == 0)
        AddRow({QString(), kNoProject});
    for (ds.first(); !ds.eof(); ds.next())
        AddRow(treeCodeRow(def, ds));
    if (Level < maxLevel)
        ++Level;
    ds.close();
    ShowList();
}

void TLink::RunNameSearch(const TreeKind &def, TDataSet &ds, const QString &text, quint8 mode)
{
    const QString table = tableOf(def.suffix);
    const QString code = QLatin1String(def.code);
    const bool materials = isMaterials(def);
    // The column searched and the order of the rows by mode; suppliers search names only.
    QString column = QLatin1String(def.name);
    QString order = QStringLiteral(" order by ") + column + QLatin1Char(',') + code;
    if (materials && mode == 2) {
        column = QStringLiteral("f_clhh");
        order = QStringLiteral(" order by f_clhh,f_clbm,f_clmc");
    } else if (materials && mode == 3) {
        column = QStringLiteral("f_cltm");
        order = QStringLiteral(" order by f_cltm,f_clbm,f_clmc");
    }

    if (Exact) {
        ds.open(QStringLiteral(" select * from ") + table + QStringLiteral("  where ") + mv::textEquals(code) + QStringLiteral(" order by ")
                    + QLatin1String(def.name) + QLatin1Char(',') + code,
                {text});
    } else {
        QString from;
        QVariantList values;
        if (const std::optional<TNameCandidates> index = materials && column == QLatin1String(def.name) && ds.connection()
                                                             ? MaterialNameIndex(*ds.connection(), table, text)
                                                             : std::nullopt) {
            // The file database's name index names the materials that may match, the same
            // condition keeps those that do.
            from = QStringLiteral(" from ") + index->table + QStringLiteral(" join ") + table + QStringLiteral(" a on a.rowid=")
                   + index->table + QStringLiteral(".rowid where ") + index->table + QStringLiteral(" match ? and ")
                   + mv::textLike(QStringLiteral("a.") + column) + QStringLiteral(" and a.f_mj=1");
            values = {index->phrase, mv::likePattern(text, mv::LikeMode::Contains)};
        } else if (const QStringList parts = materials && column == QLatin1String(def.name) && ds.connection()
                                                 ? RareNameParts(text, ServerNameSample(*ds.connection(), table))
                                                 : QStringList();
                   !parts.isEmpty()) {
            // The server's trigram index is asked for the parts of the text without its common
            // trigrams, the whole text keeps the rows that match; the offset keeps the server
            // from asking the index for the whole text too.
            QStringList asked;
            for (const QString &part : parts) {
                asked.append(mv::textLike(QStringLiteral("a.") + column));
                values.append(mv::likePattern(part, mv::LikeMode::Contains));
            }
            from = QStringLiteral(" from (select a.* from ") + table + QStringLiteral(" a where ") + asked.join(QStringLiteral(" and "))
                   + QStringLiteral(" and a.f_mj=1 offset 0) a where ") + mv::textLike(QStringLiteral("a.") + column);
            values.append(mv::likePattern(text, mv::LikeMode::Contains));
        } else {
            from = QStringLiteral(" from ") + table + QStringLiteral(" a where ") + mv::textLike(QStringLiteral("a.") + column)
                   + QStringLiteral(" and a.f_mj=1");
            values = {mv::likePattern(text, mv::LikeMode::Contains)};
        }
        // No more than one row over a list is read, as the rows come; a list's rows are put
        // in its order after. A text found in many names reads no rows at all: the file
        // database counts first (its name index answers twice in less time than it takes
        // to read the rows), the server counts where it reads them and sends one row alone
        // when there are too many, so that none, too many and a list are all told by one
        // statement (the index is read once). The offset keeps each limit inside its
        // select: SQLite would otherwise merge the inner select into the outer one and sort
        // every match before it stops.
        const QString limit = QStringLiteral(" limit %1 offset 0").arg(kMaxListRows + 1);
        if (!ds.connection() || ds.connection()->kind() == mv::DbKind::Sqlite) {
            ds.open(QStringLiteral("select count(*) as f_count from (select 1 as f_one") + from + limit + QStringLiteral(") c"), values);
            const int matches = ds.value(QStringLiteral("f_count")).toInt();
            ds.close();
            if (matches == 0) {
                NothingFound(text);
                return;
            }
            if (matches > kMaxListRows) {
                TooManyFound();
                return;
            }
            ds.open(QStringLiteral(" select * from (select a.*") + from + limit + QStringLiteral(") m") + order, values);
        } else {
            ds.open(QStringLiteral(" select * from (select m.*, count(*) over () as f_matches, row_number() over () as f_first from "
                                   "(select a.*")
                        + from + limit + QStringLiteral(") m) w where f_matches <= %1 or f_first = 1").arg(kMaxListRows) + order,
                    values);
            if (!ds.isEmpty() && ds.value(QStringLiteral("f_matches")).toLongLong() > kMaxListRows) {
                ds.close();
                TooManyFound();
                return;
            }
        }
    }

    if (ds.recordCount() > kMaxListRows) {
        TooManyFound();
        return;
    }
    if (ds.isEmpty()) {
        NothingFound(text);
        return;
    }
    if (ds.recordCount() == 1) {
        CopyTreeRow(def, ds);
        Settle();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString rowCode = ds.text(code);
        if (!materials)
            AddRow({ds.text(QLatin1String(def.name)), rowCode});
        else if (mode == 2)
            AddRow({ds.text(QStringLiteral("f_clhh")), rowCode, materialDisplayName(ds)});
        else if (mode == 3)
            AddRow({ds.text(QStringLiteral("f_cltm")), rowCode, materialDisplayName(ds)});
        else
            AddRow({materialDisplayName(ds), rowCode});
    }
    ds.close();
    ShowList();
}

// ---------------------------------------------------------------------------------------------
// The tree kinds

void TLink::LookupMaterial(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                           TCailiaoInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    const TreeKind &def = *treeKindOf(QStringLiteral("CaiLiao"));
    if (Level == 0) {
        static const QStringList kTitles[] = {
            {QStringLiteral("材料编码"), QStringLiteral("材料名称及规格型号")},
            {QStringLiteral("材料名称及规格型号"), QStringLiteral("材料编码")},
            {QStringLiteral("材料货号"), QStringLiteral("材料编码"), QStringLiteral("材料名称及规格型号")},
            {QStringLiteral("材料条码"), QStringLiteral("材料编码"), QStringLiteral("材料名称及规格型号")}};
        MaterialMode = Mode;
        MaterialInfo = &Result;
        BeginLookup(QStringLiteral("CaiLiao"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    kTitles[Mode < 4 ? Mode : 0], true);
        Result = TCailiaoInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    if (MaterialMode == 0)
        RunTreeCodeSearch(def, ds, Text.trimmed());
    else
        RunNameSearch(def, ds, Text.trimmed(), MaterialMode);
}

void TLink::LookupSupplier(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                           TGYSInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    const TreeKind &def = *treeKindOf(QStringLiteral("GYS"));
    if (Level == 0) {
        SupplierMode = Mode;
        SupplierInfo = &Result;
        const QStringList titles = Mode == 0 ? QStringList{QStringLiteral("供应商编码"), QStringLiteral("供应商名称")}
                                             : QStringList{QStringLiteral("供应商名称"), QStringLiteral("供应商编码")};
        BeginLookup(QStringLiteral("GYS"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color, titles, true);
        Result = TGYSInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    if (SupplierMode == 0)
        RunTreeCodeSearch(def, ds, Text.trimmed());
    else
        RunNameSearch(def, ds, Text.trimmed(), 1);
}

void TLink::LookupClient(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                         TKHInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    const TreeKind &def = *treeKindOf(QStringLiteral("KH"));
    if (Level == 0) {
        ClientMode = Mode;
        ClientInfo = &Result;
        BeginLookup(QStringLiteral("KH"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QString::fromUtf8(def.codeTitle), QString::fromUtf8(def.nameTitle)}, false);
        Result = TKHInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    RunTreeCodeSearch(def, ds, Text.trimmed());
}

void TLink::LookupDepartment(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                             TBuMenInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    const TreeKind &def = *treeKindOf(QStringLiteral("BuMen"));
    if (Level == 0) {
        DepartmentMode = Mode;
        DepartmentInfo = &Result;
        BeginLookup(QStringLiteral("BuMen"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QString::fromUtf8(def.codeTitle), QString::fromUtf8(def.nameTitle)}, false);
        Result = TBuMenInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    RunTreeCodeSearch(def, ds, Text.trimmed());
}

void TLink::LookupProject(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                          TXMInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    const TreeKind &def = *treeKindOf(QStringLiteral("XiangMu"));
    if (Level == 0) {
        ProjectMode = Mode;
        ProjectInfo = &Result;
        BeginLookup(QStringLiteral("XiangMu"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QString::fromUtf8(def.codeTitle), QString::fromUtf8(def.nameTitle)}, false);
        Result = TXMInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    RunTreeCodeSearch(def, ds, Text.trimmed());
}

// ---------------------------------------------------------------------------------------------
// Store rooms, material clerks and positions: a single match settles at once, as a single
// leaf of the coded archives does, so every lookup of an entry form follows one rule and the
// keys a store keeper types after Enter reach the next field instead of a list that waits
// for a confirming Enter. Several matches are listed; Enter on a row confirms that row.

void TLink::LookupStoreRoom(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width, int Height,
                            TCangKuInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    if (Level == 0) {
        StoreRoomMode = Mode;
        StoreRoomInfo = &Result;
        BeginLookup(QStringLiteral("CangKu"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QStringLiteral("仓库编码"), QStringLiteral("仓库名称")}, false);
        Result = TCangKuInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    const QString table = tableOf("_ckda");
    if (Exact)
        ds.open(QStringLiteral(" select * from ") + table + QStringLiteral("  where ") + mv::textEquals(QStringLiteral("f_ckbm"))
                    + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_ckmc")) + QStringLiteral(" order by f_ckbm"),
                {SearchText, SecondKey});
    else
        ds.open(QStringLiteral(" select * from ") + table + QStringLiteral("  where ") + mv::textLike(QStringLiteral("f_ckbm"))
                    + QStringLiteral(" order by f_ckbm"),
                {mv::likePattern(Text.trimmed(), mv::LikeMode::Prefix)});
    if (ds.isEmpty()) {
        NothingFound(Text);
        return;
    }
    if (ds.recordCount() == 1) {
        TCangKuInfo &r = *StoreRoomInfo;
        r.f_ckbm = ds.text(QStringLiteral("f_ckbm"));
        r.f_ckmc = ds.text(QStringLiteral("f_ckmc"));
        r.f_Fzr = ds.text(QStringLiteral("f_Fzr"));
        r.f_dh = ds.text(QStringLiteral("f_dh"));
        r.f_ip = ds.text(QStringLiteral("f_ip"));
        Settle();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_ckbm")), ds.text(QStringLiteral("f_ckmc"))});
    ds.close();
    ShowList();
}

void TLink::LookupMaterialMan(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width,
                              int Height, TCaiLiaoYuanInfo &Result, QLineEdit *EditBox, QWidget *Next, const QString &Dept,
                              const QColor &Color)
{
    EnsureList();
    if (Level == 0) {
        MaterialManMode = Mode;
        MaterialManInfo = &Result;
        DeptCode = Dept;
        BeginLookup(QStringLiteral("CaiLiaoYuan"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QStringLiteral("材料员编码"), QStringLiteral("材料员名称")}, false);
        Result = TCaiLiaoYuanInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    const QString table = tableOf("_clyda");
    QString sql = QStringLiteral(" select * from ") + table + QStringLiteral("  where ");
    QVariantList values;
    if (Exact) {
        sql += mv::textEquals(QStringLiteral("f_clybm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_clymc"));
        values << SearchText << SecondKey;
    } else {
        sql += mv::textLike(QStringLiteral("f_clybm"));
        values << mv::likePattern(Text.trimmed(), mv::LikeMode::Prefix);
    }
    // Clerks of no department, of the department and of every department above it.
    if (!Dept.isEmpty()) {
        const QStringList codes = GetAncestorCodes(GetSysParam(QStringLiteral("BMJB"), MainConnection()), Dept);
        QStringList marks;
        for (const QString &c : codes) {
            marks << mv::textKey(QStringLiteral("?"));
            values << c;
        }
        sql += QStringLiteral(" and ") + mv::textKey(QStringLiteral("coalesce(f_Bmbm,'')")) + QStringLiteral(" in (")
               + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    ds.open(sql + QStringLiteral(" order by f_clybm"), values);
    if (ds.isEmpty()) {
        NothingFound(Text);
        return;
    }
    if (ds.recordCount() == 1) {
        TCaiLiaoYuanInfo &r = *MaterialManInfo;
        r.f_clybm = ds.text(QStringLiteral("f_clybm"));
        r.f_clymc = ds.text(QStringLiteral("f_clymc"));
        r.f_bmbm = ds.text(QStringLiteral("f_bmbm"));
        Settle();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_clybm")), ds.text(QStringLiteral("f_clymc"))});
    ds.close();
    ShowList();
}

void TLink::LookupStorePosition(quint8 Mode, const QString &Text, TDataSet *DataSet, QWidget *Parent, int Left, int Top, int Width,
                                int Height, TcangWeiInfo &Result, QLineEdit *EditBox, QWidget *Next, const QString &Store,
                                const QColor &Color)
{
    EnsureList();
    if (Level == 0) {
        PositionMode = Mode;
        PositionInfo = &Result;
        StoreCode = Store;
        BeginLookup(QStringLiteral("CangWei"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QStringLiteral("仓库编码"), QStringLiteral("仓位编码")}, false);
        Result = TcangWeiInfo();
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    const QString table = tableOf("_cwda");
    QString sql = QStringLiteral(" select * from ") + table + QStringLiteral("  where ");
    QVariantList values;
    if (Exact) {
        sql += mv::textEquals(QStringLiteral("f_cwbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_ckbm"));
        values << SearchText << SecondKey;
    } else {
        sql += mv::textLike(QStringLiteral("f_cwbm"));
        values << mv::likePattern(Text.trimmed(), mv::LikeMode::Prefix);
    }
    if (!Store.isEmpty()) {
        sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("F_ckbm"));
        values << Store;
    }
    ds.open(sql + QStringLiteral(" order by f_ckbm,f_cwbm limit %1").arg(kMaxListRows + 1), values);
    if (ds.recordCount() > kMaxListRows) {
        TooManyFound();
        return;
    }
    if (ds.isEmpty()) {
        NothingFound(Text);
        return;
    }
    if (ds.recordCount() == 1) {
        // The one position is the pick: the caller reads store room and position.
        TcangWeiInfo &r = *PositionInfo;
        r.f_ckbm = ds.text(QStringLiteral("f_ckbm"));
        r.f_cwbm = ds.text(QStringLiteral("f_cwbm"));
        r.f_bz = ds.text(QStringLiteral("f_bz"));
        Settle();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_ckbm")), ds.text(QStringLiteral("f_cwbm"))});
    ds.close();
    ShowList();
}

// ---------------------------------------------------------------------------------------------
// Kits

void TLink::LookupKit(TDataSet *DataSet, quint8 Mode, const QString &Text, QWidget *Parent, int Left, int Top, int Width, int Height,
                      QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    if (Level == 0) {
        KitDataSet = DataSet;
        BeginLookup(QStringLiteral("taocan"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QStringLiteral("套餐编码"), QStringLiteral("套餐名称")}, false);
    }
    ListView->clear();
    TDataSet &ds = requireDataSet(DataSetRef);
    ds.close();
    RunKitSearch(ds, Text.trimmed());
}

void TLink::RunKitSearch(TDataSet &ds, const QString &text)
{
    const QString kits = tableOf("_tcda");
    // A kit picked from the list is taken by its own code, also when other kit codes begin
    // with it.
    if (Exact)
        ds.open(QStringLiteral(" select * from ") + kits + QStringLiteral("  where ") + mv::textEquals(QStringLiteral("f_tcbm")), {text});
    else
        ds.open(QStringLiteral(" select * from ") + kits + QStringLiteral("  where ") + mv::textLike(QStringLiteral("f_tcbm"))
                    + QStringLiteral(" order by f_tcbm"),
                {mv::likePattern(text, mv::LikeMode::Prefix)});
    if (ds.isEmpty()) {
        NothingFound(text);
        return;
    }
    if (ds.recordCount() == 1) {
        Exact = false;
        ListView->hide();
        Level = 0;
        const QString kit = ds.text(QStringLiteral("f_tcbm"));
        ds.close();
        const QString contents = tableOf("_tcnr");
        const QString materials = tableOf("_clda");
        ds.open(QStringLiteral("select ") + kits + QStringLiteral(".f_tcmc, ") + contents + QStringLiteral(".f_tcbm, ") + contents
                    + QStringLiteral(".f_bzsl, ") + materials + QStringLiteral(".* from ") + kits + QStringLiteral(", ") + contents
                    + QStringLiteral(", ") + materials + QStringLiteral(" where ") + kits + QStringLiteral(".f_tcbm=") + contents
                    + QStringLiteral(".f_tcbm and ") + contents + QStringLiteral(".f_spbm=") + materials + QStringLiteral(".f_clbm and ")
                    + mv::textEquals(kits + QStringLiteral(".f_tcbm")) + QStringLiteral(" order by ") + contents
                    + QStringLiteral(".f_spbm"),
                {kit});
        FocusNext();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_tcbm")), ds.text(QStringLiteral("f_tcmc"))});
    ds.close();
    ShowList();
}
