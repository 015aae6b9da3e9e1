// The paper tab of the print-settings dialog: the caller's and the printer's papers in one
// list, the size in millimetres, and the orientation.
#include "frmOptions.h"

#include "UpDown.h"
#include "clsPrint.h"
#include "mdlPrinter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lantra {

namespace {

// A sheet standing upright or lying across, with lines of text on it.
QPixmap sheetPicture(bool portrait)
{
    QPixmap pix(48, 48);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    const QRect sheet = portrait ? QRect(12, 4, 24, 36) : QRect(4, 12, 38, 24);
    p.fillRect(sheet, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(sheet);
    // QRect::bottom is top + height - 1. The upright sheet has bottom 39 and gets six lines, at y
    // = 9 to 34; the lying one has bottom 35 and gets three, at 17, 22 and 27.
    for (int y = sheet.top() + 5; y < sheet.bottom() - 3; y += 5)
        p.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
    return pix;
}

} // namespace

// Builds the controls without reading the engine. The papers come in LoadPaperList and the current
// choice in SelectCurrentPaper, in that order.
void frmOptions::buildPaperPage(QWidget *page)
{
    auto *paper = new QGroupBox(QStringLiteral("纸张"), page);
    cmbPaperSize = new QComboBox(paper);
    cmbPaperSize->setObjectName(QStringLiteral("cmbPaperSize"));
    cmbPaperSize->setEditable(false);
    cmbPaperSize->setMinimumWidth(260);
    cmbPaperSize->setMaxVisibleItems(20);
    txtPaperWidth = new QLineEdit(paper);
    txtPaperWidth->setObjectName(QStringLiteral("txtPaperWidth"));
    txtPaperWidth->setFixedWidth(64);
    udPaperWidth = new UpDown(txtPaperWidth, paper);
    txtPaperHeight = new QLineEdit(paper);
    txtPaperHeight->setObjectName(QStringLiteral("txtPaperHeight"));
    txtPaperHeight->setFixedWidth(64);
    udPaperHeight = new UpDown(txtPaperHeight, paper);
    auto *grid = new QGridLayout(paper);
    grid->addWidget(new QLabel(QStringLiteral("名称："), paper), 0, 0);
    grid->addWidget(cmbPaperSize, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("宽度："), paper), 1, 0);
    grid->addWidget(txtPaperWidth, 1, 1);
    grid->addWidget(udPaperWidth, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("毫米"), paper), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("高度："), paper), 2, 0);
    grid->addWidget(txtPaperHeight, 2, 1);
    grid->addWidget(udPaperHeight, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("毫米"), paper), 2, 3);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);

    auto *direction = new QGroupBox(QStringLiteral("方向"), page);
    auto *dl = new QHBoxLayout(direction);
    const QString captions[2] = {QStringLiteral("纵向"), QStringLiteral("横向")};
    for (int i = 0; i < 2; ++i) {
        picOrientation[i] = new QLabel(direction);
        picOrientation[i]->setObjectName(QStringLiteral("picOrientation%1").arg(i));
        picOrientation[i]->setPixmap(sheetPicture(i == 0));
        picOrientation[i]->setFixedSize(48, 48);
        optOrientation[i] = new QRadioButton(captions[i], direction);
        optOrientation[i]->setObjectName(QStringLiteral("optOrientation%1").arg(i));
        dl->addWidget(picOrientation[i]);
        dl->addWidget(optOrientation[i]);
        dl->addSpacing(16);
        // A change toggles both buttons, so the handler runs twice; it reads the state afresh, so
        // the second run settles the pictures.
        connect(optOrientation[i], &QRadioButton::toggled, this, [this] { optOrientation_Click(); });
    }
    dl->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(paper);
    layout->addWidget(direction);
    layout->addStretch(1);

    connect(cmbPaperSize, &QComboBox::activated, this, [this] { cmbPaperSize_Click(); });
    // textChanged also comes from setText in code, unlike activated above. bPaperEvents tells the
    // two apart.
    connect(txtPaperWidth, &QLineEdit::textChanged, this, [this] { txtPaperWidth_Change(); });
    connect(txtPaperHeight, &QLineEdit::textChanged, this, [this] { txtPaperHeight_Change(); });
}

// The list box and cltPaper are filled in the same order, so an index in one is an index in the
// other. Nothing may sort or filter just one of them.
void frmOptions::LoadPaperList()
{
    cmbPaperSize->clear();
    cltPaper.clear();
    const PaperChoices choices = lantra::LoadPaperList(*m_print);
    cltPaper = choices.papers;
    for (const clsPaperAttr &p : cltPaper)
        cmbPaperSize->addItem(p.sPaperName);
    udPaperWidth->setMin(choices.minWidth);
    udPaperWidth->setMax(choices.maxWidth);
    udPaperHeight->setMin(choices.minHeight);
    udPaperHeight->setMax(choices.maxHeight);
}

// An index of -1 also shows the engine's size. The two setText calls set off the change handlers
// unless bPaperEvents is off, so a caller that does not want the list to follow switches it off
// first, as cmbPaperSize_Click does.
void frmOptions::showPaperSize(int index)
{
    // The user-defined entry shows the engine's own size, a listed paper its size.
    if (index >= 0 && index < cltPaper.size() && cltPaper[index].iPaperSize != 256) {
        txtPaperWidth->setText(MmText(cltPaper[index].dPaperWidth));
        txtPaperHeight->setText(MmText(cltPaper[index].dPaperHeight));
    } else {
        txtPaperWidth->setText(MmText(m_print->PaperWidth()));
        txtPaperHeight->setText(MmText(m_print->PaperHeight()));
    }
}

void frmOptions::SelectCurrentPaper()
{
    cmbPaperSize->setCurrentIndex(-1);
    const int index = lantra::SelectCurrentPaper(cltPaper, m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight());
    cmbPaperSize->setCurrentIndex(index);
    showPaperSize(index);
    // Orientation 1 is portrait; any other value selects landscape.
    optOrientation[m_print->Orientation() == 1 ? 0 : 1]->setChecked(true);
    // setChecked sends no signal when the button is already checked, so the pictures are set by a
    // direct call.
    optOrientation_Click();
}

void frmOptions::cmbPaperSize_Click()
{
    if (!bPaperEvents)
        return;
    // The width is written before the height. Going from 210 x 297 to 297 x 420, the boxes briefly
    // hold 297 x 297, and with events on that pair would be matched and could move the list off
    // the chosen paper.
    bPaperEvents = false;
    showPaperSize(cmbPaperSize->currentIndex());
    bPaperEvents = true;
}

// Moves the list to the entry that fits the typed size and leaves the boxes as typed, so the user
// can go on typing.
void frmOptions::selectPaper(int index)
{
    if (index < 0)
        return; // nothing matches and there is no user-defined entry: the choice stays
    bPaperEvents = false;
    cmbPaperSize->setCurrentIndex(index);
    bPaperEvents = true;
}

// Both boxes are read, since a paper is matched by the pair. The height's handler differs in the
// tolerance it passes.
void frmOptions::txtPaperWidth_Change()
{
    if (!bPaperEvents)
        return;
    selectPaper(MatchTypedPaper(cltPaper, BoxNumber(txtPaperWidth->text()), BoxNumber(txtPaperHeight->text()), kWidthTolerance));
}

void frmOptions::txtPaperHeight_Change()
{
    if (!bPaperEvents)
        return;
    selectPaper(MatchTypedPaper(cltPaper, BoxNumber(txtPaperWidth->text()), BoxNumber(txtPaperHeight->text()), kHeightTolerance));
}

// Shows the picture that belongs to the checked button. Reading the first button is enough, since
// radio buttons with one parent exclude each other.
void frmOptions::optOrientation_Click()
{
    const bool portrait = optOrientation[0]->isChecked();
    picOrientation[0]->setVisible(portrait);
    picOrientation[1]->setVisible(!portrait);
}

} // namespace lantra
