/*
 * Collects a path and a kind of print scheme in two small windows and passes them to the package
 * service. The constructors make the widgets, and layOut arranges them alike for both windows.
 * Each show event runs FormShow, which sets the starting values: the export proposes a folder, the
 * import ticks its first type. The "确定" handlers check the input before they touch the service, so
 * a missing path or type changes nothing. The export then makes one service call for each ticked
 * kind, the import exactly one.
 */
#include "frm_PrintSchemePackage.h"

#include "MsgBox.h"
#include "fun_BackupArchive.h"
#include "fun_ErrorDisplay.h"
#include "fun_OpenerPatterns.h"
#include "fun_PrintSchemePackage.h"
#include "dmd_DataModule.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TfrmExportPrintScheme> frmExportPrintScheme;
QPointer<TfrmInportPrintScheme> frmInportPrintScheme;

namespace {

// The layout both windows share: a path with its "浏览", a group of two kinds, the buttons.
void layOut(QDialog *window, const QString &label, QLineEdit *path, QPushButton *browse, const QString &group, QWidget *kind1,
            QWidget *kind2, QPushButton *ok, QPushButton *quit)
{
    // Closing deletes the window, and a QPointer that refers to it, such as the two above, becomes
    // null by itself. Code that opens a window again must therefore test the pointer and make a
    // new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *row = new QHBoxLayout;
    path->setMinimumWidth(260);
    row->addWidget(path);
    row->addWidget(browse);
    auto *box = new QGroupBox(group, window);
    auto *kinds = new QHBoxLayout(box);
    // The kinds come in as children of the window; the layout of the group box makes them children
    // of the box. For the import's radio buttons this shared parent is what makes them exclude
    // each other.
    kinds->addWidget(kind1);
    kinds->addWidget(kind2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(label, window));
    layout->addLayout(row);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // The layout fixes the window at its size hint, so the user cannot resize it and a changed
    // widget size is followed automatically.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(quit, &QPushButton::clicked, window, &QWidget::close);
}

} // namespace

TfrmExportPrintScheme::TfrmExportPrintScheme(QWidget *parent) : TLogsExitDialog(parent)
{
    setWindowTitle(QStringLiteral("打印方案导出"));
    edtPath = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("单据"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("报表"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    layOut(this, QStringLiteral("导出数据路径："), edtPath, Button1, QStringLiteral("导出类型"), CheckBox1, CheckBox2, BitBtn1, BitBtn2);
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
}

// Qt also sends a show event when a minimised window comes back, so FormShow can run more than
// once in the life of a window and then sets the path anew.
void TfrmExportPrintScheme::showEvent(QShowEvent *event)
{
    TLogsExitDialog::showEvent(event);
    GuardedCall([this] { FormShow(); }, this);
}

void TfrmExportPrintScheme::FormShow()
{
    QString notKept;
    // The function returns the folder and fills notKept only if storing it failed; the folder is
    // used in both cases.
    edtPath->setText(QDir::toNativeSeparators(ProposeBackupFolder(QStringLiteral("PRINTSCHEME"), notKept)));
    if (!notKept.isEmpty())
        mv::showError(QStringLiteral("导出路径没有保存：") + notKept, QStringLiteral("错误"), this);
}

void TfrmExportPrintScheme::Button1Click()
{
    edtPath->setText(QDir::toNativeSeparators(mv::askFolder(this, QString(), QString())));
    BitBtn1->setFocus();
}

void TfrmExportPrintScheme::BitBtn1Click()
{
    // The trimmed text is used for the test, for the stored setting and for the export, so a path
    // of blanks counts as missing.
    const QString folder = edtPath->text().trimmed();
    if (folder.isEmpty()) {
        mv::showInfo(QStringLiteral("请选择导出数据路径！"));
        edtPath->setFocus();
        return;
    }
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        mv::showInfo(QStringLiteral("请选择备份类型！"));
        return;
    }
    // The export goes on: only the next window would not show this folder.
    if (const QString failure = WriteBackupFolder(QStringLiteral("PRINTSCHEME"), folder); !failure.isEmpty())
        mv::showError(QStringLiteral("导出路径没有保存：") + failure, QStringLiteral("错误"), this);
    // Read once before the loop, so that both packages carry the same date even if the first
    // export runs past midnight.
    const QDate today = QDate::currentDate();
    // Ties each tick to the kind number the service expects and to its success text. The order is
    // the order of export: with both ticked, kind 0 is written and reported before kind 1 starts.
    const struct {
        QCheckBox *box;
        int kind;
        const char *done;
    } kinds[] = {{CheckBox1, 0, "导出单据打印方案成功！"}, {CheckBox2, 1, "导出报表打印方案成功！"}};
    for (const auto &k : kinds) {
        if (!k.box->isChecked())
            continue;
        const TSchemePackageResult r = ExportPrintSchemePackage(k.kind, QDir::fromNativeSeparators(folder), today, MainConnection());
        if (!r.ok) {
            // A second kind is not exported after a failure.
            mv::showError(r.message);
            return;
        }
        // The table holds plain char pointers, so the text has to be decoded as UTF-8 here.
        mv::showInfo(QString::fromUtf8(k.done));
    }
}

TfrmInportPrintScheme::TfrmInportPrintScheme(QWidget *parent) : TLogsExitDialog(parent)
{
    setWindowTitle(QStringLiteral("打印方案导入"));
    Edit1 = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("单据"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("报表"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    layOut(this, QStringLiteral("导入方案："), Edit1, Button1, QStringLiteral("导入类型"), RadioButton1, RadioButton2, BitBtn1, BitBtn2);
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
}

void TfrmInportPrintScheme::showEvent(QShowEvent *event)
{
    TLogsExitDialog::showEvent(event);
    GuardedCall([this] { FormShow(); }, this);
}

void TfrmInportPrintScheme::FormShow()
{
    // With one button ticked from the start and the two excluding each other, BitBtn1Click can
    // take "not RadioButton1" to mean 报表.
    RadioButton1->setChecked(true);
}

void TfrmInportPrintScheme::Button1Click()
{
    // An empty answer keeps the path that is already in the edit.
    const QString file = mv::askOpenFileName(this, QString(), QString(), QStringLiteral("(*.QRC)"));
    if (!file.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(file));
}

void TfrmInportPrintScheme::BitBtn1Click()
{
    const QString file = Edit1->text().trimmed();
    if (file.isEmpty()) {
        mv::showInfo(QStringLiteral("请选择导入方案！"));
        Edit1->setFocus();
        return;
    }
    const QString word = RadioButton1->isChecked() ? QStringLiteral("单据") : QStringLiteral("报表");
    // The path must contain the word of the ticked type: with 单据 ticked, a path that holds only 报表
    // is turned away and nothing is loaded.
    if (!file.contains(word)) {
        mv::showInfo(QStringLiteral("请选择合适的") + word + QStringLiteral("导入方案！"));
        Edit1->setFocus();
        return;
    }
    // The ticked type is not passed on; it serves for the check above and for the wording of the
    // result.
    const TSchemePackageResult r = ImportPrintSchemePackage(QDir::fromNativeSeparators(file), MainConnection());
    if (!r.ok && !r.message.isEmpty())
        mv::showError(r.message);
    // Shown after success and failure alike. A failure with a message gives two boxes, the reason
    // first.
    mv::showInfo(QStringLiteral("导入") + word + (r.ok ? QStringLiteral("打印方案成功！") : QStringLiteral("打印方案失败！")));
}
