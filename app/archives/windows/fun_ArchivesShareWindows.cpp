/*
 * Gives the archive windows their shared cell editor, message boxes, folder and text dialogs and
 * tool-bar buttons. The code checks query the main connection through ArchiveCodeExists and tell
 * the user the outcome themselves, so a caller only acts on the returned bool, whose meaning
 * differs from check to check. ConfirmOverwriteCode also leaves its answer in the shared
 * CodeOverwriteConfirmed, which holds until it is next set.
 */
#include "fun_ArchivesShareWindows.h"

#include "frm_ResModule.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_FigureEntry.h"
#include "res_ArchiveImages.h"

#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

void ShowCellEditor(TAdvStringGrid *grid, QLineEdit *edit, int column, int row)
{
    if (!grid || !edit)
        return;
    const QRect cell = grid->CellRect(column, row);
    // The cell rectangle is in the grid's viewport; the edit lies on the grid's parent.
    QWidget *host = edit->parentWidget();
    QPoint origin = grid->viewport()->pos() + grid->pos();
    // mapTo needs a host that encloses the viewport, which this test ensures, and it then adds up
    // the offsets of the widgets in between. Otherwise the sum of the two positions stands.
    if (host && (host == grid->parentWidget() || host->isAncestorOf(grid)))
        origin = grid->viewport()->mapTo(host, QPoint(0, 0));
    // The editor covers the cell itself: the viewport's place already takes the grid's
    // frame into account, so nothing is added for it. Row 0 keeps its top grid line.
    QRect place = cell.translated(origin);
    if (row == 0)
        place.adjust(0, 1, 0, 0);
    edit->setGeometry(place);
    // Shown before setFocus, because a hidden widget cannot take the focus at once.
    edit->show();
    edit->raise();
    edit->setFocus();
    // The text goes in before the selection is made, since setText drops any selection. It also
    // emits textChanged, so a slot on that signal runs for this loading as well as for typing.
    edit->setText(grid->Cells(column, row));
    // The one editor keeps the focus from cell to cell: the value it comes to is selected here.
    EnterEditorText(edit);
}

bool ConfirmOverwriteCode(const QString &table, const QString &column, const QString &code)
{
    bool result = true;
    if (ArchiveCodeExists(MainConnection(), table, column, code))
        result = mv::messageBox(QStringLiteral("该编码") + code + QStringLiteral("已经存在，是否覆盖？"), QStringLiteral("提示"),
                                mv::MB_YESNO, mv::MB_ICONQUESTION)
                 == mv::IDYES;
    // Set on both paths, so true means either that the code is free or that the user agreed to
    // overwrite it.
    CodeOverwriteConfirmed = result;
    return result;
}

bool CheckEditFilled(QLineEdit *edit)
{
    // Blanks alone count as empty, but the edit's text is not trimmed for the caller. A null edit
    // gets the message and false too.
    if (edit && !edit->text().trimmed().isEmpty())
        return true;
    mv::messageBox(QStringLiteral("输入信息不完整，请检查"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
    if (edit)
        edit->setFocus();
    return false;
}

bool ConfirmSaveInput()
{
    // Any answer but No means save, whereas ConfirmOverwriteCode goes ahead only on an explicit
    // Yes.
    return mv::messageBox(QStringLiteral("是否保存输入的信息？"), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION) != mv::IDNO;
}

bool CheckCodeInUse(const QString &label, const QString &table, const QString &column, const QString &code, int mode)
{
    // True is the blocking answer here: the code is in use, the user has been told, and the caller
    // should stop.
    if (!ArchiveCodeExists(MainConnection(), table, column, code))
        return false;
    mv::messageBox(CodeInUseMessage(label, code, mode), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
    return true;
}

bool CheckCodeInUse(const QString &label, const QString &table, const QString &column, int mode, const QString &code)
{
    // Only the order of the last two arguments tells the overloads apart; both end in the same
    // check.
    return CheckCodeInUse(label, table, column, code, mode);
}

bool BrowseForFolder(const QString &title, const QString &rootFolder, QString &folderPath)
{
    // Cleared first, so a cancelled dialog does not leave the caller's old path in place.
    folderPath.clear();
    QString start = QDir::currentPath();
    if (!rootFolder.isEmpty()) {
        const QString root = QDir::cleanPath(QDir(rootFolder).absolutePath());
        // The added slash keeps siblings apart: with the root /data/a, the folder /data/ab is
        // outside although its name begins the same. The root only decides where the dialog opens;
        // the chosen folder is not compared with it.
        if (start != root && !start.startsWith(root + QLatin1Char('/')))
            start = root;
    }
    const QString chosen = mv::askFolder(nullptr, title, start);
    if (chosen.isEmpty())
        return false;
    folderPath = chosen;
    return true;
}

QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, const char *name, const QIcon &icon)
{
    QToolButton *button = AddToolBarButton(bar, caption, name ? QString::fromLatin1(name) : QString(), hint);
    button->setIcon(icon);
    return button;
}

QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, const char *name, int image)
{
    const QList<QIcon> &images = ArchiveImages()->imlAchives;
    // An index outside the list, such as -1, gives an empty icon instead of reading past the
    // images.
    return AddArchiveToolButton(bar, caption, hint, name, image >= 0 && image < images.size() ? images[image] : QIcon());
}

bool InputTextDialog(const QString &caption, const QString &prompt, QString &value)
{
    QDialog form;
    form.setWindowTitle(caption);
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QSize units = GetAverageCharSize(QFontMetrics(form.font()));
    // Dialog units: a quarter of the average character width, an eighth of its height.
    auto x = [&units](int du) { return du * units.width() / 4; };
    auto y = [&units](int du) { return du * units.height() / 8; };
    // With letters averaging 6 by 16 pixels, the dialog is 270 by 126.
    form.setFixedSize(x(180), y(63));

    auto *label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->move(x(8), y(8));
    label->adjustSize();

    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    // Set before the text, so a longer value is cut to 255 characters on entry and comes back cut
    // if confirmed.
    edit->setMaxLength(255);
    edit->setGeometry(label->x(), y(19), x(164), edit->sizeHint().height());
    edit->setText(value);
    edit->selectAll();

    auto *ok = new QPushButton(QStringLiteral("确定"), &form);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(x(38), y(41), x(50), y(14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("退出"), &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(x(92), y(41), x(50), y(14));
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    // The form lives on the stack and owns its children, so the edit can still be read after the
    // dialog closes. Empty text is accepted as well.
    if (mv::execDialog(&form) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

QSize GetAverageCharSize(const QFontMetrics &metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Whole-number division rounds down: 52 letters measuring 390 pixels give an average of 7.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}
