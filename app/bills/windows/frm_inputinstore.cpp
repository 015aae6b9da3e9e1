// The in-store entry window: building it, the head with its lookups and keys, the bill
// date, the in-store types and the paper form.
#include "frm_inputinstore.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_InputCalendar.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

QPointer<Tfrminputstore> frminputstore;

namespace {

QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFrame(false);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

Tfrminputstore::Tfrminputstore(QWidget *parent) : TBillEntryWindow(parent, QStringLiteral("入库单录入"), QStringLiteral("rkd"))
{
    setObjectName(QStringLiteral("frminputstore"));
    frminputstore = this;
    SetKeepsWorkAreaSize(false);
    FBill = std::make_unique<TInStoreClass>();
    m_rules = std::make_unique<TInStoreLineRules>(Sheet(), FBill->Records);
    m_rules->NegativePrice = g_bNegativePrice;

    btnSelect = AddToolButton(QStringLiteral("选单"), "btnSelect", QStringLiteral("Ctr+Q"), [this] { btnSelectClick(); });
    btnNew = AddToolButton(QStringLiteral("新单"), "btnNew", QStringLiteral("Ctr+N"), [this] { btnNewClick(); }, true);
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"), [this] { btninsertClick(); });
    btnSave = AddToolButton(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), [this] { btnSaveClick(); });
    btnDelete = AddToolButton(QStringLiteral("删行"), "btnDelete", QStringLiteral("Ctrl+D"), [this] { btnDeleteClick(); });
    btnEdit = AddToolButton(QStringLiteral("修改"), "btnEdit", QStringLiteral("Ctrl+E"), [this] { btnEditClick(); }, true);
    btnPreview = AddToolButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddToolButton(QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); }, true);
    btnNoTax = AddToolButton(QStringLiteral("无税"), "btnNoTax", QStringLiteral("Ctrl+R"), [this] { btnNoTaxClick(); });
    btnYesTax = AddToolButton(QStringLiteral("含税"), "btnYesTax", QStringLiteral("Ctrl+T"), [this] { btnYesTaxClick(); }, true);
    AddInputMeansButton();
    btnSet = AddToolButton(QStringLiteral("套件"), "btnSet", QString(), [this] { btnSetClick(); }, true);
    AddCloseButton();
    SetShortcuts({{Qt::Key_D, true, btnDelete}, {Qt::Key_E, true, btnEdit},    {Qt::Key_I, true, btninsert},
                  {Qt::Key_M, true, btnInput},  {Qt::Key_N, true, btnNew},     {Qt::Key_P, true, btnPrint},
                  {Qt::Key_Q, true, btnSelect}, {Qt::Key_R, true, btnNoTax},   {Qt::Key_S, true, btnSave},
                  {Qt::Key_T, true, btnYesTax}, {Qt::Key_W, true, btnPreview}, {Qt::Key_X, true, btnClose}});

    buildHead();

    // Columns, price entry and the columns not in use.
    SetupGrid({{QStringLiteral("材料名称"), 161, Qt::AlignLeft},
               {QStringLiteral("规格型号"), 59, Qt::AlignLeft},
               {QStringLiteral("计量单位"), 49, Qt::AlignHCenter},
               {QStringLiteral("仓位"), 52, Qt::AlignLeft},
               {QStringLiteral("批次"), 57, Qt::AlignLeft},
               {QStringLiteral("数量"), 69, Qt::AlignRight},
               {QStringLiteral("无税单价"), 72, Qt::AlignRight},
               {QStringLiteral("无税金额"), 71, Qt::AlignRight},
               {QStringLiteral("税率(%)"), 47, Qt::AlignHCenter},
               {QStringLiteral("税金"), 85, Qt::AlignRight}});
    FTaxInclusive = g_sPriceType.trimmed().toInt();
    m_rules->TaxInclusive = FTaxInclusive != 0;
    setTaxTitles();
    if (!g_bBatch)
        HideColumn(icBatch, icMaterial, icSpec);
    if (!g_bUsePosition)
        HideColumn(icPosition, icMaterial, icSpec);
    SizeGridToColumns();
    SetCellEditorPrevious(edtrklx);

    labzdr->setText(g_sOperatorName);
    LoadInTypes();
    ProposeBillDate(edtdjrq);
    SetBillDate(edtdjrq->text());
    FAppendLine = true;
    // The number the bill starts with: this desktop's counter on the server database, the
    // table's highest number plus one on the file database.
    edtdjh->setText(ProposeInStoreNumber());
    FBillNoLength = int(edtdjh->text().size());
    FPriceDeviates = false;

    FinishSetup();
    layoutPanel();
    PlaceFormInWorkArea(QSize(qMax(768, sgdinput->width() + 40), 470));
}

Tfrminputstore::~Tfrminputstore()
{
    if (frminputstore == this)
        frminputstore = nullptr;
}

void Tfrminputstore::buildHead()
{
    Label1 = label(panparent, QStringLiteral("材料入库单"), "Label1");
    QFont title = Label1->font();
    title.setPixelSize(20);
    title.setBold(true);
    Label1->setFont(title);
    Label1->adjustSize();

    label(panparent, QStringLiteral("部门："), "labBm");
    edtbm = edit(panparent, "edtbm");
    label(panparent, QStringLiteral("日期："), "labDate");
    labnian = label(panparent, QString(), "labnian");
    label(panparent, QStringLiteral("年"), "labYear");
    labyue = label(panparent, QString(), "labyue");
    label(panparent, QStringLiteral("月"), "labMonth");
    labri = label(panparent, QString(), "labri");
    label(panparent, QStringLiteral("日"), "labDay");
    btnDjrq = new QToolButton(panparent);
    btnDjrq->setObjectName(QStringLiteral("btnDjrq"));
    btnDjrq->setText(QStringLiteral("…"));
    btnDjrq->setFocusPolicy(Qt::NoFocus);
    connect(btnDjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnDjrqClick(); }, this); });
    label(panparent, QStringLiteral("№："), "labNo");
    edtdjh = edit(panparent, "edtdjh", 12);
    label(panparent, QStringLiteral("仓库名称"), "labCk");
    edtckmc = edit(panparent, "edtckmc");
    label(panparent, QStringLiteral("材料员"), "labYwy");
    edtywy = edit(panparent, "edtywy");
    label(panparent, QStringLiteral("供应商"), "labGys");
    edtgys = edit(panparent, "edtgys");
    label(panparent, QStringLiteral("入库类型"), "labRklx");
    edtrklx = edit(panparent, "edtrklx");
    lstrklx = new QListWidget(panparent);
    lstrklx->setObjectName(QStringLiteral("lstrklx"));
    lstrklx->resize(136, 73);
    QPalette tip = lstrklx->palette();
    tip.setColor(QPalette::Base, clInfoBk);
    lstrklx->setPalette(tip);
    lstrklx->hide();
    // A double click takes the type as Enter does.
    connect(lstrklx, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { lstrklxAccept(); }, this); });

    label(panparent, QStringLiteral("合                           计"), "labHj");
    labslhj = label(panparent, QString(), "labslhj");
    labjehj = label(panparent, QString(), "labjehj");
    labsjsum = label(panparent, QString(), "labsjsum");
    for (QLabel *l : {labslhj, labjehj, labsjsum})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(panparent, QStringLiteral("价税合计(大写)"), "labBig");
    labjshjbigsum = label(panparent, QString(), "labjshjbigsum");
    label(panparent, QStringLiteral("￥："), "labSmall");
    labjshjsmallsum = label(panparent, QString(), "labjshjsmallsum");
    label(panparent, QStringLiteral("备         注"), "labBz");
    edtbz = edit(panparent, "edtbz", 200);
    label(panparent, QStringLiteral("制单人："), "labZdrCaption");
    labzdr = label(panparent, QString(), "labzdr");
    edtdjrq = edit(panparent, "edtdjrq");
    edtdjrq->hide();
    connect(edtdjrq, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { SetBillDate(edtdjrq->text()); }, this); });

    auto lookupEnter = [this](QLineEdit *e) { return [this, e] { lookupHead(e); }; };
    AddHeadField({edtdjh, nullptr, nullptr, edtbm, nullptr});
    AddHeadField({edtbm, nullptr, edtdjh, edtckmc, lookupEnter(edtbm)});
    AddHeadField({edtckmc, edtbm, edtbm, edtywy, lookupEnter(edtckmc)});
    AddHeadField({edtywy, edtckmc, edtckmc, edtgys, lookupEnter(edtywy)});
    AddHeadField({edtgys, edtywy, edtywy, edtrklx, lookupEnter(edtgys)});
    AddHeadField({edtrklx, edtgys, edtgys, sgdinput, [this] { edtrklxEnter(); }});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
}

// ---------------------------------------------------------------------------------------------
// Layout and the paper form

void Tfrminputstore::layoutPanel()
{
    const int left = 20;
    const int gridWidth = sgdinput->width();
    const int right = left + gridWidth;
    auto at = [this](const char *name, int x, int y) -> int {
        QWidget *w = panparent->findChild<QWidget *>(QString::fromLatin1(name));
        if (!w)
            return x;
        w->move(x, y);
        return x + w->width();
    };
    Label1->move(left + (gridWidth - Label1->width()) / 2, 6);
    const int row1 = 40, row2 = 66, row3 = 92, h = 20;
    int x = at("labBm", left, row1 + 3);
    edtbm->setGeometry(x, row1, 150, h);
    x = at("labDate", left + 250, row1 + 3);
    for (auto [value, unit] : {std::pair<QLabel *, const char *>{labnian, "labYear"}, {labyue, "labMonth"}, {labri, "labDay"}}) {
        value->adjustSize();
        value->move(x + 2, row1 + 3);
        x = at(unit, value->x() + value->width() + 2, row1 + 3);
    }
    btnDjrq->setGeometry(x + 4, row1, 20, h);
    edtdjh->setGeometry(right - 130, row1, 130, h);
    at("labNo", edtdjh->x() - 30, row1 + 3);
    x = at("labCk", left, row2 + 3) + 4;
    edtckmc->setGeometry(x, row2, 250, h);
    x = at("labYwy", left + 400, row2 + 3) + 4;
    edtywy->setGeometry(x, row2, right - x, h);
    x = at("labGys", left, row3 + 3) + 4;
    edtgys->setGeometry(x, row3, 310, h);
    x = at("labRklx", left + 400, row3 + 3) + 4;
    edtrklx->setGeometry(x, row3, right - x, h);
    lstrklx->move(edtrklx->x(), edtrklx->y() + edtrklx->height());

    const int gridTop = row3 + h + 8;
    sgdinput->move(left, gridTop);
    const int totals = gridTop + sgdinput->height() + 2;
    at("labHj", left + 4, totals + 3);
    int colLeft = left + 1;
    for (int c = 0; c < sgdinput->ColCount(); ++c) {
        const int w = sgdinput->Columns()->GetColumn(c)->Visible() ? sgdinput->ColWidths(c) : 0;
        if (w <= 0)
            continue;
        QLabel *target = c == icQuantity ? labslhj : c == icAmount ? labjehj : c == icTax ? labsjsum : nullptr;
        if (target)
            target->setGeometry(colLeft, totals, w - 3, h);
        colLeft += w + 1;
    }
    const int words = totals + 24;
    x = at("labBig", left + 4, words + 3) + 8;
    labjshjbigsum->setGeometry(x, words, 400, h);
    labjshjsmallsum->setGeometry(right - 150, words, 146, h);
    labjshjsmallsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    at("labSmall", right - 180, words + 3);
    const int remark = words + 24;
    x = at("labBz", left + 4, remark + 3) + 8;
    edtbz->setGeometry(x, remark, right - x - 4, h);
    const int foot = remark + 28;
    at("labZdrCaption", right - 200, foot);
    labzdr->setGeometry(right - 140, foot, 140, 16);
    labHint->setGeometry(left, foot, 420, 16);
    panparent->update();
}

void Tfrminputstore::paintRules()
{
    PaintPaperRules(Label1, {edtbm, edtdjh, edtckmc, edtywy, edtgys, edtrklx}, edtbz,
                    {labslhj->y() - 2, labjshjbigsum->y() - 2, edtbz->y() - 2});
}

void Tfrminputstore::resizeEvent(QResizeEvent *event)
{
    TBillEntryWindow::resizeEvent(event);
    layoutPanel();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void Tfrminputstore::FormShow()
{
    layoutPanel();
}

void Tfrminputstore::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    QString storeName;
    FOperatorStore = GetOperatorStoreRoom(g_sOperatorCode, &storeName);
    if (!FOperatorStore.isEmpty()) {
        FStoreCode = FOperatorStore;
        edtckmc->setText(storeName);
        edtckmc->setReadOnly(true);
    }
    if (StationNumberNotice(bnInStore)) {
        edtdjh->setFocus();
        return;
    }
    edtbm->setFocus();
}

void Tfrminputstore::FormClose()
{
    TBillEntryWindow::FormClose();
    FKitData.reset();
    if (frminputstore == this)
        frminputstore = nullptr;
}

bool Tfrminputstore::HeadListOpen() const
{
    return lstrklx->isVisible();
}

bool Tfrminputstore::HasUnsavedBill() const
{
    return LineCount() > 0 && !FModifyMode;
}

// ---------------------------------------------------------------------------------------------
// Head

void Tfrminputstore::SetBillDate(const QString &text)
{
    if (ShowBillDate(text, labnian, labyue, labri))
        layoutPanel();
}

QString Tfrminputstore::BillDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

void Tfrminputstore::btnDjrqClick()
{
    PickBillDate(btnDjrq, edtdjrq);
}

void Tfrminputstore::LoadInTypes()
{
    lstrklx->clear();
    FInTypeCodes.clear();
    FLookupData->open(QStringLiteral("select f_rklxbm,f_rklxmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_rklxda"))
                      + QStringLiteral(" order by f_rklxbm"));
    for (FLookupData->first(); !FLookupData->eof(); FLookupData->next()) {
        lstrklx->addItem(FLookupData->value(QStringLiteral("f_rklxmc")).toString());
        FInTypeCodes.append(FLookupData->value(QStringLiteral("f_rklxbm")).toInt());
    }
    FLookupData->close();
}

QString Tfrminputstore::GetInTypeName(int code)
{
    TDataSet ds(&MainConnection());
    ds.open(QStringLiteral("Select f_rklxmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_rklxda"))
                + QStringLiteral(" where f_rklxbm=?"),
            {code});
    return ds.isEmpty() ? QString() : ds.value(QStringLiteral("f_rklxmc")).toString();
}

void Tfrminputstore::edtrklxEnter()
{
    const QString text = edtrklx->text().trimmed();
    bool isNumber = false;
    const int code = text.toInt(&isNumber);
    if (text.isEmpty() || (isNumber && GetInTypeName(code).isEmpty())) {
        lstrklx->show();
        lstrklx->raise();
        lstrklx->setFocus();
        if (lstrklx->count() > 0)
            lstrklx->setCurrentRow(0);
        return;
    }
    if (isNumber) {
        FInTypeCode = code;
        edtrklx->setText(GetInTypeName(code));
    }
    EnterGrid();
}

void Tfrminputstore::lstrklxAccept()
{
    const int row = lstrklx->currentRow();
    if (row >= 0 && row < FInTypeCodes.size()) {
        edtrklx->setText(lstrklx->item(row)->text());
        FInTypeCode = FInTypeCodes[row];
    }
    lstrklx->hide();
    EnterGrid();
}

void Tfrminputstore::lookupHead(QLineEdit *e)
{
    const QPoint below(e->x(), e->y() + e->height());
    TDataSet *ds = FLookupData.get();
    const QString text = e->text().trimmed();
    if (e == edtbm) {
        FLink->LookupDepartment(0, text, ds, panparent, below.x(), below.y(), 120, 120, FDeptInfo, edtbm,
                                FOperatorStore.isEmpty() ? static_cast<QWidget *>(edtckmc) : edtywy, clInfoBk);
    } else if (e == edtckmc) {
        if (!FOperatorStore.isEmpty()) {
            edtywy->setFocus();
            return;
        }
        FLink->LookupStoreRoom(0, text, ds, panparent, below.x(), below.y(), 120, 120, FStoreInfo, edtckmc, edtywy, clInfoBk);
    } else if (e == edtywy) {
        FLink->LookupMaterialMan(0, text, ds, panparent, below.x(), below.y(), 120, 120, FMaterialManInfo, edtywy, edtgys,
                                 FDeptInfo.f_bmbm.isEmpty() ? FDeptCode : FDeptInfo.f_bmbm, clInfoBk);
    } else if (e == edtgys) {
        const quint8 mode = !text.isEmpty() && HasNonAsciiChar(text) ? 1 : 0;
        FLink->LookupSupplier(mode, text, ds, panparent, below.x(), below.y(), 120, 150, FSupplierInfo, edtgys, edtrklx, clInfoBk);
    }
    // A pick moves the focus on, and the next field's entry commits it; a lookup left
    // without one changes nothing.
    AfterLookup([this] { CommitLookups(); });
}

void Tfrminputstore::CommitLookups()
{
    if (!FDeptInfo.f_bmbm.isEmpty()) {
        edtbm->setText(FDeptInfo.f_bmmc);
        FDeptCode = FDeptInfo.f_bmbm;
    }
    if (!FStoreInfo.f_ckbm.isEmpty()) {
        edtckmc->setText(FStoreInfo.f_ckmc);
        FStoreCode = FStoreInfo.f_ckbm;
    }
    if (!FMaterialManInfo.f_clybm.isEmpty()) {
        edtywy->setText(FMaterialManInfo.f_clymc);
        FMaterialManCode = FMaterialManInfo.f_clybm;
    }
    if (!FSupplierInfo.f_gysbm.isEmpty()) {
        edtgys->setText(FSupplierInfo.f_gysmc);
        FSupplierCode = FSupplierInfo.f_gysbm;
    }
}

bool Tfrminputstore::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    const int k = event->key();
    const bool modifierOnly = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
    // A modifier pressed alone (on its way to Ctrl+S, say) is no key typed into the field.
    if (e == edtywy && FDeptCode.isEmpty() && !modifierOnly) {
        mv::messageBox(QStringLiteral("部门不能为空。"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        edtbm->setFocus();
        return true;
    }
    if (e == edtdjh)
        return NumberKeyRefused(event);
    if (e == edtbz && event->key() == Qt::Key_Up) {
        EditLastGridRow();
        return true;
    }
    return false;
}

bool Tfrminputstore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panparent && event->type() == QEvent::Paint) {
        paintRules();
        return false;
    }
    if (watched == lstrklx) {
        if (event->type() == QEvent::FocusOut) {
            lstrklx->hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                GuardedCall([this] { lstrklxAccept(); }, this);
                return true;
            }
            if (k == Qt::Key_Escape) {
                // Esc leaves the list, not the window.
                lstrklx->hide();
                edtrklx->setFocus();
                return true;
            }
            return false;
        }
    }
    return TBillEntryWindow::eventFilter(watched, event);
}
