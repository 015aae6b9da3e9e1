/*
 * Builds the settings dialog in code, loads it from the preview's engine and writes it back on
 * Apply or OK. The constructor builds five pages, connects the signals and ends with Form_Load,
 * which fills the pages step by step. Table settings travel between boxes and engine as one
 * TableSettings value, while head and foot lines are edited in working lists. Apply validates
 * first, then stores lines, table, paper and columns, and redraws the preview last. Preview and
 * engine may be null, so loading and applying check both.
 */
#include "frmOptions.h"

#include "MsgBox.h"
#include "PagePicture.h"
#include "UpDown.h"
#include "clsPrint.h"
#include "frmPreview.h"
#include "mdlPrint.h"
#include "mdlPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lantra {

namespace {

// A number box with its spin button, in a row of the given layout.
QLineEdit *numberBox(QWidget *parent, UpDown **spin, int lo, int hi, int width = 56)
{
    // The limits go to the spin button; the box itself gets no validator here, and the typed text
    // is tested when the settings are applied.
    auto *box = new QLineEdit(parent);
    box->setFixedWidth(width);
    *spin = new UpDown(box, parent);
    (*spin)->setMin(lo);
    (*spin)->setMax(hi);
    return box;
}

QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    // The layout has no parent yet: the caller's addLayout gives it an owner and moves the widgets
    // under the group box or page that the outer layout belongs to.
    auto *l = new QHBoxLayout;
    l->setSpacing(4);
    for (QWidget *w : widgets)
        l->addWidget(w);
    if (stretch)
        l->addStretch(1);
    return l;
}

} // namespace

frmOptions::frmOptions(frmPreview *preview) : QDialog(preview), m_preview(preview), m_print(preview ? preview->PrintObject() : nullptr)
{
    setWindowTitle(QStringLiteral("打印参数设置"));
    setObjectName(QStringLiteral("frmOptions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    tbsOptions = new QTabBar(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    pages = new QStackedWidget(this);
    struct TabDef {
        const char *caption, *key, *tip;
    };
    // The position in this table ties a tab to picOptions and to the page in the stack;
    // tbsOptions_Click uses the tab's index for both, so the three must keep the same order.
    const TabDef tabs[5] = {{"页面", "grpPage", "设置页面参数"},
                            {"标题", "grpTitle", "设置标题参数"},
                            {"页尾", "grpFooter", "设置页尾参数"},
                            {"表格", "grpForm", "设置表格参数"},
                            {"列属性", "grpCol", "设置列属性"}};
    for (int i = 0; i < 5; ++i) {
        const int at = tbsOptions->addTab(QString::fromUtf8(tabs[i].caption));
        tbsOptions->setTabData(at, QString::fromLatin1(tabs[i].key));
        tbsOptions->setTabToolTip(at, QString::fromUtf8(tabs[i].tip));
        picOptions[i] = new QWidget(pages);
        picOptions[i]->setObjectName(QStringLiteral("picOptions%1").arg(i));
        pages->addWidget(picOptions[i]);
    }
    // The twins share buildLinePage, so each is marked as head or foot before it is handed over.
    Head.head = true;
    Foot.head = false;
    buildPaperPage(picOptions[0]);
    buildLinePage(picOptions[1], Head);
    buildLinePage(picOptions[2], Foot);
    buildTablePage(picOptions[3]);
    buildColumnPage(picOptions[4]);

    chkDefPrj = new QCheckBox(QStringLiteral("缺省方案"), this);
    chkDefPrj->setObjectName(QStringLiteral("chkDefPrj"));
    chkPkg = new QCheckBox(QStringLiteral("套打"), this);
    chkPkg->setObjectName(QStringLiteral("chkPkg"));
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdApply = new QPushButton(QStringLiteral("应用"), this);
    for (QPushButton *b : {cmdOK, cmdCancel, cmdApply})
        b->setAutoDefault(false); // Enter in a box is no click of a button

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkDefPrj);
    bottom->addWidget(chkPkg);
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addWidget(pages, 1);
    layout->addLayout(bottom);
    // The dialog is held at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // QTabBar emits currentChanged when its first tab is added, and tbsOptions_Click touches the
    // five pages, so the connection has to wait until they exist.
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
    connect(chkFixHeight, &QCheckBox::toggled, this, [this] { followLocks(); });
    connect(chkPreNext, &QCheckBox::toggled, this, [this] { followLocks(); });
    connect(cmdColHeadFont, &QPushButton::clicked, this, [this] {
        ChooseFont(txtColHeadFont);
        DrawColHeadSample();
    });
    connect(cmdDataFont, &QPushButton::clicked, this, [this] {
        ChooseFont(txtDataFont);
        DrawDataSample();
    });
    // This also fires when LoadTableSettings puts a different text into the box, not only when the
    // user types.
    connect(txtFixCols, &QLineEdit::textChanged, this, [this] { FillColumnGrid(); });

    // Ctrl+Tab steps through the tabs from wherever the focus is.
    installEventFilter(this);
    // An event filter sees only what is sent to the objects it is installed on, so the children
    // built so far get it one by one. The loop therefore has to follow the building of the pages.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    Form_Load();
}

frmOptions::~frmOptions() = default;

int frmOptions::columnCount() const
{
    // Without a preview the count is 0, which callers must be able to take: LoadTableSettings then
    // limits the fixed columns to 0.
    return m_preview ? int(m_preview->cltCol.size()) : 0;
}

void frmOptions::buildTablePage(QWidget *page)
{
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    txtFormRows = numberBox(page, &udFormRows, 1, 500);
    chkFormSpRow = new QCheckBox(QStringLiteral("不足数据行数补空行"), page);
    chkFixHeight = new QCheckBox(QStringLiteral("标题行行高"), page);
    txtFixHeight = numberBox(page, &udFixHeight, 0, 1000);
    txtForms = numberBox(page, &udForms, 1, 100);
    txtFormDist = numberBox(page, &udFormDist, 1, 200);
    // The range 0 to 0 holds only until LoadTableSettings sets the upper limit from the number of
    // columns.
    txtFixCols = numberBox(page, &udFixCols, 0, 0);
    txtSalaryHeight = numberBox(page, &udSalaryHeight, 0, 50);
    chkPageHead = new QCheckBox(QStringLiteral("每页都打印报表标题"), page);
    chkPageFoot = new QCheckBox(QStringLiteral("每页都打印报表页尾"), page);
    chkPreNext = new QCheckBox(QStringLiteral("打印\"承前页\"、\"过次页\"在"), page);
    txtPreNextCol = numberBox(page, &udPreNextCol, 1, 500, 40);
    chkZero = new QCheckBox(QStringLiteral("零打印"), page);
    chkThousand = new QCheckBox(QStringLiteral("数据打印分节符"), page);
    // udMargins runs top, bottom, left, right; the rows of the margin group below pair the boxes
    // with the same indexes.
    txtFormTop = numberBox(page, &udMargins[0], 0, 500);
    txtFormBottom = numberBox(page, &udMargins[1], 0, 500);
    txtFormLeft = numberBox(page, &udMargins[2], 0, 500);
    txtFormRight = numberBox(page, &udMargins[3], 0, 500);
    for (auto [w, n] : std::initializer_list<std::pair<QWidget *, const char *>>{{txtFormRows, "txtFormRows"},
                                                                                 {chkFormSpRow, "chkFormSpRow"},
                                                                                 {chkFixHeight, "chkFixHeight"},
                                                                                 {txtFixHeight, "txtFixHeight"},
                                                                                 {txtForms, "txtForms"},
                                                                                 {txtFormDist, "txtFormDist"},
                                                                                 {txtFixCols, "txtFixCols"},
                                                                                 {txtSalaryHeight, "txtSalaryHeight"},
                                                                                 {chkPageHead, "chkPageHead"},
                                                                                 {chkPageFoot, "chkPageFoot"},
                                                                                 {chkPreNext, "chkPreNext"},
                                                                                 {txtPreNextCol, "txtPreNextCol"},
                                                                                 {chkZero, "chkZero"},
                                                                                 {chkThousand, "chkThousand"},
                                                                                 {txtFormTop, "txtFormTop"},
                                                                                 {txtFormBottom, "txtFormBottom"},
                                                                                 {txtFormLeft, "txtFormLeft"},
                                                                                 {txtFormRight, "txtFormRight"}})
        named(w, n);

    auto label = [page](const char *text) { return new QLabel(QString::fromUtf8(text), page); };
    auto *table = new QGroupBox(QStringLiteral("表格"), page);
    auto *grid = new QGridLayout(table);
    grid->addLayout(row({label("每页打印数据行数："), txtFormRows, udFormRows, chkFormSpRow}), 0, 0, 1, 2);
    grid->addLayout(row({chkFixHeight, txtFixHeight, udFixHeight, label("毫米")}), 1, 0);
    grid->addLayout(row({label("每页表数："), txtForms, udForms}), 1, 1);
    grid->addLayout(row({label("表间距："), txtFormDist, udFormDist, label("毫米")}), 2, 0);
    grid->addLayout(row({label("固定列数："), txtFixCols, udFixCols}), 2, 1);
    grid->addLayout(row({label("工资条间隔行高度："), txtSalaryHeight, udSalaryHeight, label("毫米")}), 3, 0, 1, 2);
    grid->addLayout(row({chkPageHead, chkPageFoot}), 4, 0, 1, 2);
    grid->addLayout(row({chkPreNext, txtPreNextCol, udPreNextCol, label("列")}), 5, 0, 1, 2);
    grid->addLayout(row({chkZero, chkThousand}), 6, 0, 1, 2);

    auto *margins = new QGroupBox(QStringLiteral("边界"), page);
    auto *mg = new QGridLayout(margins);
    mg->addLayout(row({label("上边界："), txtFormTop, udMargins[0], label("毫米")}), 0, 0);
    mg->addLayout(row({label("下边界："), txtFormBottom, udMargins[1], label("毫米")}), 0, 1);
    mg->addLayout(row({label("左边界："), txtFormLeft, udMargins[2], label("毫米")}), 1, 0);
    mg->addLayout(row({label("右边界："), txtFormRight, udMargins[3], label("毫米")}), 1, 1);

    // Builds one font frame and hands its sample, button and spec box back through the pointers.
    // The spec box is hidden and left out of the layout: it only carries the font spec, which
    // ChooseFont rewrites and drawSample reads. The sample measures 170 by 36 pixels, at 15 twips
    // a pixel 2550 by 540 twips.
    auto fontFrame = [page](const QString &caption, PagePicture **sample, QPushButton **button, QLineEdit **spec, const char *sampleName,
                            const char *buttonName, const char *specName) {
        auto *frame = new QGroupBox(caption, page);
        *sample = new PagePicture(frame);
        (*sample)->setObjectName(QLatin1String(sampleName));
        (*sample)->setCursor(Qt::ArrowCursor);
        (*sample)->setSizeTwips(170 * 15, 36 * 15);
        (*sample)->setFixedSize(170, 36);
        *button = new QPushButton(QStringLiteral("字体"), frame);
        (*button)->setObjectName(QLatin1String(buttonName));
        (*button)->setAutoDefault(false);
        *spec = new QLineEdit(frame);
        (*spec)->setObjectName(QLatin1String(specName));
        (*spec)->hide();
        auto *l = new QHBoxLayout(frame);
        l->addWidget(*sample);
        l->addWidget(*button);
        return frame;
    };
    QGroupBox *headFont = fontFrame(QStringLiteral("列标题字体"), &picColHeadSample, &cmdColHeadFont, &txtColHeadFont, "picColHeadSample",
                                    "cmdColHeadFont", "txtColHeadFont");
    QGroupBox *dataFont = fontFrame(QStringLiteral("数据字体"), &picDataSample, &cmdDataFont, &txtDataFont, "picDataSample", "cmdDataFont",
                                    "txtDataFont");

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(table);
    layout->addWidget(margins);
    layout->addLayout(row({headFont, dataFont}));
    layout->addStretch(1);
}

void frmOptions::Form_Load()
{
    // Without a preview or its engine there is nothing to load, and the dialog keeps the state the
    // constructor gave it.
    if (!m_print || !m_preview)
        return;
    // Each step that fails is passed over, so the dialog opens with what could be loaded.
    auto step = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const std::exception &) {
        }
    };
    // setCurrentIndex sends no signal when tab 0 is already current, so tbsOptions_Click is called
    // directly to enable the first page and disable the others.
    tbsOptions->setCurrentIndex(0);
    tbsOptions_Click();
    // The flag is off while code, not the user, changes the paper controls. It is set again
    // outside the step, so a std::exception caught there does not leave it off.
    bPaperEvents = false;
    step([this] {
        LoadPaperList();
        SelectCurrentPaper();
    });
    bPaperEvents = true;
    step([this] {
        // The tabs work on copies; the engine's own lists stay as they are until cmdApply_Click
        // copies these back.
        CopyHeadFootList(m_print->GetHeads(), Head.lines);
        ShowHead(1);
    });
    step([this] {
        CopyHeadFootList(m_print->GetFoots(), Foot.lines);
        ShowFoot(1);
    });
    step([this] { LoadTableSettings(); });
    // Loading the table settings fills the grid only if the text of txtFixCols changes, so it is
    // filled here in any case.
    step([this] { FillColumnGrid(); });

    // The size must be settled before the dialog is centred: on a screen 1920 wide a dialog of 600
    // is moved to x = 660.
    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    }
}

void frmOptions::tbsOptions_Click()
{
    // Pages that are not shown are disabled too, so their controls cannot take the keyboard focus.
    const int current = tbsOptions->currentIndex();
    for (int i = 0; i < 5; ++i)
        picOptions[i]->setEnabled(i == current);
    pages->setCurrentIndex(current);
}

void frmOptions::SelectNextTab()
{
    // The remainder wraps from the last tab to the first: with five tabs, index 4 gives 5 % 5 = 0.
    tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
}

void frmOptions::LoadTableSettings()
{
    // The qualifier is needed, because inside the class the bare name finds this method and not
    // the free function that reads the engine.
    const TableSettings s = lantra::LoadTableSettings(*m_print);
    txtFormRows->setText(s.rows);
    chkFormSpRow->setChecked(s.spRow);
    txtFixHeight->setText(s.fixHeight);
    chkFixHeight->setChecked(s.fixHeightTicked);
    txtForms->setText(s.forms);
    txtFormDist->setText(s.formDist);
    udFixCols->setMin(0);
    // At least one column stays unfixed: 8 columns allow 7 fixed ones. qMax keeps the limit at 0
    // when there are no columns.
    udFixCols->setMax(qMax(0, columnCount() - 1));
    txtFixCols->setText(s.fixCols);
    txtSalaryHeight->setText(s.salaryHeight);
    txtSalaryHeight->setEnabled(s.salaryEnabled);
    udSalaryHeight->setEnabled(s.salaryEnabled);
    chkPageHead->setChecked(s.pageHead);
    chkPageFoot->setChecked(s.pageFoot);
    chkPreNext->setChecked(s.preNext);
    txtPreNextCol->setText(s.preNextCol);
    chkZero->setChecked(s.zero);
    chkThousand->setChecked(s.thousand);
    txtFormTop->setText(s.formTop);
    txtFormBottom->setText(s.formBottom);
    txtFormLeft->setText(s.formLeft);
    txtFormRight->setText(s.formRight);
    txtColHeadFont->setText(s.colHeadFont);
    txtDataFont->setText(s.dataFont);
    chkPkg->setChecked(s.pkg);
    chkDefPrj->setChecked(s.defPrj);
    // A scheme loaded as the default locks the box: the mark can be given here but not taken away.
    chkDefPrj->setEnabled(!s.defPrj);
    txtFormRows->setEnabled(s.rowsEnabled);
    udFormRows->setEnabled(s.rowsEnabled);
    chkPreNext->setEnabled(s.preNextEnabled);
    // Kept in a member because followLocks runs again at each toggle and must not free the column
    // box while the option itself is locked.
    m_preNextLocked = !s.preNextEnabled;
    // Called directly, since setChecked emits toggled only when the state changes, and after the
    // lock is stored, which it reads.
    followLocks();
    // The samples are drawn from the hidden spec boxes, so this has to follow their setText calls
    // above.
    DrawColHeadSample();
    DrawDataSample();
}

void frmOptions::followLocks()
{
    txtFixHeight->setEnabled(chkFixHeight->isChecked());
    udFixHeight->setEnabled(chkFixHeight->isChecked());
    // The column box needs both conditions: a ticked chkPreNext still leaves it disabled while the
    // option is locked.
    const bool column = !m_preNextLocked && chkPreNext->isChecked();
    txtPreNextCol->setEnabled(column);
    udPreNextCol->setEnabled(column);
}

TableSettings frmOptions::tableSettings() const
{
    // Collects the boxes as raw text, disabled ones included, without converting or checking
    // numbers. The flags rowsEnabled, salaryEnabled and preNextEnabled are not filled in, so a
    // caller must not read the state of the controls from this value.
    TableSettings s;
    s.rows = txtFormRows->text();
    s.spRow = chkFormSpRow->isChecked();
    s.fixHeightTicked = chkFixHeight->isChecked();
    s.fixHeight = txtFixHeight->text();
    s.forms = txtForms->text();
    s.formDist = txtFormDist->text();
    s.fixCols = txtFixCols->text();
    s.salaryHeight = txtSalaryHeight->text();
    s.pageHead = chkPageHead->isChecked();
    s.pageFoot = chkPageFoot->isChecked();
    s.preNext = chkPreNext->isChecked();
    s.preNextCol = txtPreNextCol->text();
    s.zero = chkZero->isChecked();
    s.thousand = chkThousand->isChecked();
    s.formTop = txtFormTop->text();
    s.formBottom = txtFormBottom->text();
    s.formLeft = txtFormLeft->text();
    s.formRight = txtFormRight->text();
    s.colHeadFont = txtColHeadFont->text();
    s.dataFont = txtDataFont->text();
    s.pkg = chkPkg->isChecked();
    s.defPrj = chkDefPrj->isChecked();
    return s;
}

bool frmOptions::ValidateSettings()
{
    // The free function returns the reason for a refusal as text, and an empty text means the
    // settings pass. The column count goes along because it is not part of the settings.
    const QString refusal = lantra::ValidateSettings(tableSettings(), columnCount());
    if (refusal.isEmpty())
        return true;
    mv::messageBox(refusal, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
    return false;
}

void frmOptions::ApplyTableAndPaper()
{
    ApplyTableSettings(*m_print, tableSettings());

    const int selected = cmbPaperSize->currentIndex();
    // With no entry selected the boxes hold a size of the user's own.
    const qint16 code = selected >= 0 && selected < cltPaper.size() ? cltPaper[selected].iPaperSize : qint16(256);
    const double width = BoxNumber(txtPaperWidth->text());
    const double height = BoxNumber(txtPaperHeight->text());
    const bool portrait = optOrientation[0]->isChecked();
    // The question is put only when the printer does not support the paper. Yes takes the
    // printer's own paper; No still applies the size from the boxes.
    if (!IsPaperSupported(code, width, height)
        && mv::messageBox(QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？"), QStringLiteral("问题"), mv::MB_YESNO,
                          mv::MB_ICONQUESTION, this)
               == mv::IDYES)
        TakePrinterPaper(*m_print);
    else
        ApplyPaper(*m_print, code, width, height, portrait);

    // The engine may now hold the printer's paper and not the one in the boxes, so list and
    // selection are read anew, with the paper events off as in Form_Load.
    bPaperEvents = false;
    LoadPaperList();
    SelectCurrentPaper();
    bPaperEvents = true;
}

void frmOptions::cmdApply_Click()
{
    // The null tests come first, so no warning appears without an engine. Validation precedes the
    // first store, so a refusal changes neither the working lists nor the engine.
    if (!m_print || !m_preview || !ValidateSettings())
        return;
    // Both tabs are stored into their working lists before those lists are copied to the engine
    // below; the other way round the copies would miss what is stored here.
    StoreHead();
    StoreFoot();
    ApplyTableAndPaper();
    StoreColumnGrid();
    CopyHeadFootList(Head.lines, m_print->GetHeads());
    CopyHeadFootList(Foot.lines, m_print->GetFoots());
    // The redraw comes last, when lines, table, paper and columns have been written.
    m_preview->RefreshPage();
}

void frmOptions::cmdOK_Click()
{
    // An open width editor holds text that has not reached its cell, so it is committed before
    // cmdApply_Click stores the grid.
    if (isEditing())
        CommitCellEdit();
    cmdApply_Click();
    // The dialog closes also after a refusal: the warning was shown, nothing was written.
    accept();
}

void frmOptions::cmdCancel_Click()
{
    // Nothing is written here, but nothing is undone either: what an earlier Apply wrote stays in
    // the engine.
    reject();
}

void frmOptions::drawSample(PagePicture *picture, const QString &spec)
{
    PictureTarget &target = picture->target();
    target.clear();
    FontAttr attr;
    qint32 colour = 0;
    try {
        // The values are filled in place, so after an exception attr and colour keep their
        // defaults or what was set before it, and the sample is drawn with them.
        ParseFontSpec(attr, colour, spec);
    } catch (const EngineError &) {
        // A damaged spec shows what it could set.
    }
    target.beginDrawing();
    target.setFont(attr, attr.size);
    target.setForeColor(ColourFromValue(colour));
    // Leaves a margin of 15 twips on each side: a surface of 2550 by 540 gives a rectangle from
    // 15, 15 to 2535, 525.
    const RectL rect{15, 15, qint32(target.widthTwips()) - 15, qint32(target.heightTwips()) - 15};
    DrawCellText(target, QStringLiteral("字体示例"), rect, 4, 1);
    target.endDrawing();
    picture->update();
}

void frmOptions::DrawColHeadSample()
{
    drawSample(picColHeadSample, txtColHeadFont->text());
}

void frmOptions::DrawDataSample()
{
    drawSample(picDataSample, txtDataFont->text());
}

void frmOptions::ChooseFont(QLineEdit *specBox)
{
    const QString spec = specBox->text();
    FontAttr attr;
    // The font dialog offers no colour, so the spec's colour is read here and put back unchanged
    // into the new spec.
    qint32 colour = 0;
    try {
        ParseFontSpec(attr, colour, spec);
    } catch (const EngineError &) {
    }
    // The spec's own size, fraction and all, so that confirming unchanged keeps it.
    const double size = spec.trimmed().isEmpty() ? 9 : FontSpecSize(spec);
    QFontDialog dialog(makeFont(attr, size), this);
    dialog.setWindowTitle(QStringLiteral("字体"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The dialog offers whole sizes and the faces of this machine: what it shows for the
    // spec and is confirmed unchanged keeps the spec's own size and face name.
    const QFont shown = dialog.currentFont();
    // Cancel leaves the spec box untouched, so the sample the caller then redraws looks as before.
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    const QFont f = dialog.currentFont();
    // The comparison is with what the dialog showed at the start, not with the spec: if a face
    // missing on this machine was shown as another and left alone, the spec's name is kept.
    const QString name = f.family() == shown.family() || f.family().isEmpty() ? attr.name : f.family();
    // For example, if a spec of 10.5 is shown as 10 and left so, 10.5 is written back; choosing 12
    // writes 12.
    const double chosenSize = f.pointSizeF() == shown.pointSizeF() ? size : f.pointSizeF();
    specBox->setText(MakeFontSpec(f.bold(), f.italic(), name, chosenSize, f.strikeOut(), f.underline(), colour));
}

bool frmOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tested before the keys of editor and grid, so that the tab change works from there too.
        // Qt reports Shift+Tab as Key_Backtab, hence the two key codes.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            SelectNextTab();
            return true;
        }
        // A key that HandleEditKey does not take goes on to the line edit as normal typing.
        if (watched == txtEdit && HandleEditKey(key->key()))
            return true;
        // Keys that carry text open the width editor, while arrows and the like carry none and
        // still move through the grid. Tab and Escape do carry a character, so they are excluded
        // by name.
        if (watched == fgColAttr && !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab
            && key->key() != Qt::Key_Escape) {
            fgColAttr_KeyPress(key->text());
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == fgColAttr && isEditing()) {
        // When the focus returns to the grid the open editor is written to its cell. The event is
        // not swallowed, so the grid still handles its own focus.
        CommitCellEdit();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lantra
