// The head and foot tabs of the print-settings dialog: one line at a time, chosen by its
// number, edited in a working copy that Apply hands to the engine.
#include "frmOptions.h"

#include "UpDown.h"
#include "mdlPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <limits>

namespace lantra {

// Builds the same page for the head and the foot. The handlers keep a reference to tab, so the
// LineTab must live as long as the controls connected here.
void frmOptions::buildLinePage(QWidget *page, LineTab &tab)
{
    const QString part = tab.head ? QStringLiteral("Head") : QStringLiteral("Foot");
    // The head's index box becomes "txt" + "Head" + "Index" = txtHeadIndex, the foot's
    // txtFootIndex.
    auto named = [&part](QWidget *w, const char *prefix, const char *suffix) {
        w->setObjectName(QLatin1String(prefix) + part + QLatin1String(suffix));
        return w;
    };
    tab.txtIndex = new QLineEdit(page);
    tab.txtIndex->setFixedWidth(48);
    tab.udIndex = new UpDown(tab.txtIndex, page);
    tab.udIndex->setMin(1);
    // The upper limit is a placeholder until ShowLine sets it to the number of lines.
    tab.udIndex->setMax(1);
    tab.chkVisible = new QCheckBox(QStringLiteral("可见"), page);
    tab.chkPkg = new QCheckBox(QStringLiteral("套打打印"), page);
    tab.txtFont = new QLineEdit(page);
    // This box is never shown. It holds the line's font description as text between ShowLine,
    // ChooseFont, RefreshLineSample and StoreLine.
    tab.txtFont->hide();
    tab.cmdFont = new QPushButton(QStringLiteral("字体"), page);
    tab.cmdFont->setAutoDefault(false);
    tab.cmbAlign = new QComboBox(page);
    tab.txtLeftRight = new QLineEdit(page);
    tab.txtLeftRight->setFixedWidth(56);
    tab.udLeftRight = new UpDown(tab.txtLeftRight, page);
    tab.udLeftRight->setMax(500);
    tab.txtTop = new QLineEdit(page);
    tab.txtTop->setFixedWidth(56);
    tab.udTop = new UpDown(tab.txtTop, page);
    tab.udTop->setMax(500);
    named(tab.txtIndex, "txt", "Index");
    named(tab.udIndex, "ud", "Index");
    named(tab.chkVisible, "chk", "Visible");
    named(tab.chkPkg, "chk", "Pkg");
    named(tab.txtFont, "txt", "Font");
    named(tab.cmdFont, "cmd", "Font");
    named(tab.cmbAlign, "cmb", "Align");
    named(tab.txtLeftRight, "txt", "LeftRight");
    named(tab.txtTop, "txt", "Top");

    auto *sample = new QGroupBox(QStringLiteral("字体示例"), page);
    auto *sampleLayout = new QVBoxLayout(sample);
    // One of the two content boxes is created: a text box of several lines for the head, a
    // single-line box for the foot. Code that needs the content must test tab.head before it
    // touches either pointer.
    if (tab.head) {
        tab.txtContent = new QTextEdit(sample);
        tab.txtContent->setAcceptRichText(false);
        tab.txtContent->setFixedHeight(90);
        named(tab.txtContent, "txt", "Content");
        sampleLayout->addWidget(tab.txtContent);
    } else {
        tab.txtLine = new QLineEdit(sample);
        named(tab.txtLine, "txt", "Content");
        sampleLayout->addWidget(tab.txtLine);
    }

    auto *distance = new QGroupBox(QStringLiteral("设置距离"), page);
    auto *dl = new QGridLayout(distance);
    dl->addWidget(new QLabel(QStringLiteral("对齐方式："), distance), 0, 0);
    dl->addWidget(tab.cmbAlign, 0, 1, 1, 4);
    dl->addWidget(new QLabel(QStringLiteral("距左/右边线距离："), distance), 1, 0);
    dl->addWidget(tab.txtLeftRight, 1, 1);
    dl->addWidget(tab.udLeftRight, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("毫米"), distance), 1, 3);
    dl->addWidget(new QLabel(QStringLiteral("距上边线距离："), distance), 2, 0);
    dl->addWidget(tab.txtTop, 2, 1);
    dl->addWidget(tab.udTop, 2, 2);
    dl->addWidget(new QLabel(QStringLiteral("毫米"), distance), 2, 3);
    dl->setColumnStretch(4, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("索引:"), page));
    top->addWidget(tab.txtIndex);
    top->addWidget(tab.udIndex);
    top->addSpacing(16);
    top->addWidget(tab.chkVisible);
    top->addWidget(tab.chkPkg);
    top->addStretch(1);
    top->addWidget(tab.cmdFont);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(sample);
    layout->addWidget(distance);
    layout->addStretch(1);

    tab.cmbAlign->addItems(LineAlignNames());
    // A typed number and the up-down buttons take the same path, so the line being left is stored
    // in both cases.
    connect(tab.txtIndex, &QLineEdit::editingFinished, this, [this, &tab] { txtIndex_LostFocus(tab); });
    connect(tab.udIndex, &UpDown::changed, this, [this, &tab] { txtIndex_LostFocus(tab); });
    // activated comes from the user's choice alone, so ShowLine can set the index without starting
    // this handler.
    connect(tab.cmbAlign, &QComboBox::activated, this, [this, &tab] { cmbAlign_Click(tab); });
    connect(tab.cmdFont, &QPushButton::clicked, this, [this, &tab] {
        ChooseFont(tab.txtFont);
        RefreshLineSample(tab);
    });
}

QString frmOptions::lineContentText(const LineTab &tab) const
{
    return tab.head ? tab.txtContent->toPlainText() : tab.txtLine->text();
}

void frmOptions::setLineContentText(LineTab &tab, const QString &text)
{
    if (tab.head)
        tab.txtContent->setPlainText(text);
    else
        tab.txtLine->setText(text);
}

// The content box is not in the list; whether it can be typed in is decided in ShowLine by the
// line's content.
void frmOptions::EnableLineControls(LineTab &tab, bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{tab.txtIndex, tab.udIndex, tab.chkVisible, tab.chkPkg, tab.cmdFont, tab.cmbAlign,
                                                       tab.txtLeftRight, tab.udLeftRight, tab.txtTop, tab.udTop})
        w->setEnabled(enabled);
}

void frmOptions::ShowLine(LineTab &tab, int n)
{
    if (tab.lines.isEmpty()) {
        // Zero means that no line is shown, and StoreLine then writes nothing.
        tab.cur = 0;
        EnableLineControls(tab, false);
        return;
    }
    EnableLineControls(tab, true);
    const int count = int(tab.lines.size());
    tab.udIndex->setMax(count);
    n = qBound(1, n, count);
    tab.cur = qint16(n);
    tab.txtIndex->setText(QString::number(n));

    const clsHeadFoot &line = tab.lines[n - 1];
    tab.chkVisible->setChecked(line.bVisible);
    tab.chkPkg->setChecked(line.bPkg);
    tab.txtFont->setText(line.sFont);
    // An alignment other than 0, 1 or 2 leaves the box without a choice.
    tab.cmbAlign->setCurrentIndex(line.iAlign >= 0 && line.iAlign <= 2 ? line.iAlign : -1);
    // A centred line (1) has no distance from a side. This comes after EnableLineControls, which
    // has just enabled both controls.
    tab.txtLeftRight->setEnabled(line.iAlign != 1);
    tab.udLeftRight->setEnabled(line.iAlign != 1);
    tab.txtLeftRight->setText(MmText(line.dLRDist));
    tab.txtTop->setText(MmText(line.dBottomDist));
    const LineContentView view = ShowLineContent(line, tab.head);
    setLineContentText(tab, view.text);
    if (tab.head)
        tab.txtContent->setReadOnly(view.readOnly);
    else
        tab.txtLine->setReadOnly(view.readOnly);
    RefreshLineSample(tab);
}

// Writes the controls back into the line shown, that is tab.cur and not the number in txtIndex,
// which may already name the next line. Without a line it does nothing.
void frmOptions::StoreLine(LineTab &tab)
{
    if (tab.lines.isEmpty() || tab.cur < 1 || tab.cur > tab.lines.size())
        return;
    clsHeadFoot &line = tab.lines[tab.cur - 1];
    line.bVisible = tab.chkVisible->isChecked();
    line.bPkg = tab.chkPkg->isChecked();
    line.sFont = tab.txtFont->text();
    line.iAlign = qint16(tab.cmbAlign->currentIndex());
    line.dLRDist = BoxNumber(tab.txtLeftRight->text());
    line.dBottomDist = BoxNumber(tab.txtTop->text());
    line.sContent = StoredLineContent(lineContentText(tab), tab.head);
}

void frmOptions::RefreshLineSample(LineTab &tab)
{
    FontAttr attr;
    qint32 colour = 0;
    // A font description that does not parse raises no message; the sample is drawn with whatever
    // attr and colour hold at that point.
    try {
        ParseFontSpec(attr, colour, tab.txtFont->text());
    } catch (const EngineError &) {
    }
    const int align = tab.cmbAlign->currentIndex();
    const Qt::Alignment flag = align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QWidget *box = tab.head ? static_cast<QWidget *>(tab.txtContent) : tab.txtLine;
    box->setFont(makeFont(attr, attr.size));
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, ColourFromValue(colour));
    box->setPalette(pal);
    if (tab.head) {
        // The alignment goes into the document's default option, so the text itself is not
        // changed.
        QTextOption option = tab.txtContent->document()->defaultTextOption();
        option.setAlignment(flag);
        tab.txtContent->document()->setDefaultTextOption(option);
    } else {
        tab.txtLine->setAlignment(flag | Qt::AlignVCenter);
    }
}

void frmOptions::txtIndex_LostFocus(LineTab &tab)
{
    // The old line is stored before ShowLine replaces the contents of the boxes; the other way
    // round its edits would be lost.
    StoreLine(tab);
    const double n = BoxWholeNumber(tab.txtIndex->text());
    // The number is limited while it is still a double, since converting one outside the int range
    // is undefined. 1e12 becomes 2147483647, and ShowLine brings that down to the last line.
    ShowLine(tab, int(qBound(double(std::numeric_limits<int>::min()), n, double(std::numeric_limits<int>::max()))));
}

// Changes the controls and the sample; the line itself gets the new alignment in StoreLine.
void frmOptions::cmbAlign_Click(LineTab &tab)
{
    const bool notCentre = tab.cmbAlign->currentIndex() != 1;
    tab.txtLeftRight->setEnabled(notCentre);
    tab.udLeftRight->setEnabled(notCentre);
    RefreshLineSample(tab);
}

} // namespace lantra
