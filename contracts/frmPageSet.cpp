/*
 * Lets the user edit a template's orientation, paper size and margins in centimetres while the
 * caller's fields hold twips. The caller sets fields and calls FormLoad, which fills the controls;
 * the entries stay plain text until cmdOKClick converts them. It writes the fields back once the
 * six boxes have passed, then accepts the dialog.
 */
#include "frmPageSet.h"

#include "MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dorvell {

namespace {

QLineEdit *box(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(80);
    return edit;
}

// The labels are created without a parent; the grid already belongs to its group box, which adopts
// them and deletes them later.
void addRow(QGridLayout *grid, int row, const QString &label, QLineEdit *edit)
{
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("厘米")), row, 2);
}

} // namespace

frmPageSet::frmPageSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPageSet"));
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *paperType = new QGroupBox(QStringLiteral("纸型"), this);
    // Both buttons share paperType as parent, which makes them exclude each other.
    OriV = new QRadioButton(QStringLiteral("纵向"), paperType);
    OriV->setObjectName(QStringLiteral("OriV"));
    OriH = new QRadioButton(QStringLiteral("横向"), paperType);
    OriH->setObjectName(QStringLiteral("OriH"));
    OriV->setChecked(true);
    auto *typeLayout = new QVBoxLayout(paperType);
    typeLayout->addWidget(OriV);
    typeLayout->addWidget(OriH);

    auto *paper = new QGroupBox(QStringLiteral("纸张"), this);
    auto *paperGrid = new QGridLayout(paper);
    txtWidth = box(paper, "txtWidth");
    txtHeight = box(paper, "txtHeight");
    addRow(paperGrid, 0, QStringLiteral("宽度"), txtWidth);
    addRow(paperGrid, 1, QStringLiteral("高度"), txtHeight);

    auto *margins = new QGroupBox(QStringLiteral("页边距"), this);
    auto *marginGrid = new QGridLayout(margins);
    txtTop = box(margins, "txtTop");
    txtBottom = box(margins, "txtBottom");
    txtLeft = box(margins, "txtLeft");
    txtRight = box(margins, "txtRight");
    addRow(marginGrid, 0, QStringLiteral("上"), txtTop);
    addRow(marginGrid, 1, QStringLiteral("下"), txtBottom);
    addRow(marginGrid, 2, QStringLiteral("左"), txtLeft);
    addRow(marginGrid, 3, QStringLiteral("右"), txtRight);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Buttons in a dialog are auto-default, so with the focus on 确定 Enter would press it.
    // Switching that off leaves Enter to 取消 even then.
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true); // Enter cancels, as Esc does

    auto *left = new QVBoxLayout;
    left->addWidget(paperType);
    left->addWidget(paper);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(margins);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // clicked follows the user's click, not setChecked, so showing a landscape page in FormLoad
    // doesn't exchange width and height.
    connect(OriH, &QRadioButton::clicked, this, [this] { OrientationClicked(true); });
    connect(OriV, &QRadioButton::clicked, this, [this] { OrientationClicked(false); });
    connect(cmdOK, &QPushButton::clicked, this, &frmPageSet::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it after setting fields and before showing the dialog. Controls are filled from the
// normalised values; orientation 1 selects OriH, any other value OriV.
void frmPageSet::FormLoad()
{
    fields = NormalisedForDialog(fields);
    (fields.orientation == 1 ? OriH : OriV)->setChecked(true);
    txtWidth->setText(TwipsToCmText(fields.paperWidth));
    txtHeight->setText(TwipsToCmText(fields.paperHeight));
    txtTop->setText(TwipsToCmText(fields.topMargin));
    txtBottom->setText(TwipsToCmText(fields.bottomMargin));
    txtLeft->setText(TwipsToCmText(fields.leftMargin));
    txtRight->setText(TwipsToCmText(fields.rightMargin));
}

// Works on the texts as typed, without parsing them, so a half-finished entry is no obstacle. The
// twips in fields don't change until cmdOKClick.
void frmPageSet::OrientationClicked(bool landscape)
{
    QString w = txtWidth->text();
    QString h = txtHeight->text();
    SwapForOrientation(landscape, w, h);
    txtWidth->setText(w);
    txtHeight->setText(h);
}

void frmPageSet::cmdOKClick()
{
    // The order matters: twips[i] belongs to boxes[i], and the assignments below pick the values
    // by index.
    const struct {
        QLineEdit *edit;
        const char *label;
    } boxes[] = {{txtWidth, "宽度"},    {txtHeight, "高度"}, {txtTop, "上边距"},
                 {txtBottom, "下边距"}, {txtLeft, "左边距"}, {txtRight, "右边距"}};
    int twips[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const double cm = ReadPageNumber(boxes[i].edit->text(), &ok);
        // The bound is the largest 32-bit int, checked before the conversion so that the result
        // fits; qAbs applies it to both signs. At roughly 567 twips to the centimetre it lies near
        // 3.79 million centimetres. The first box that fails gets the message and the focus, and
        // the boxes after it aren't looked at.
        if (!ok || qAbs(cm * kTwipsPerCm) > 2147483647.0) {
            mv::messageBox(QString::fromUtf8(boxes[i].label) + QStringLiteral("必须是数字，请重新输入。"), QStringLiteral("提示"),
                           mv::MB_OK, mv::MB_ICONWARNING, this);
            boxes[i].edit->setFocus();
            boxes[i].edit->selectAll();
            return;
        }
        twips[i] = CmToTwips(cm);
    }
    // Reached when the whole loop has passed, so a refused entry never leaves fields half updated.
    fields.orientation = OriV->isChecked() ? 0 : 1;
    fields.paperWidth = twips[0];
    fields.paperHeight = twips[1];
    fields.topMargin = twips[2];
    fields.bottomMargin = twips[3];
    fields.leftMargin = twips[4];
    fields.rightMargin = twips[5];
    accept();
}

} // namespace dorvell
