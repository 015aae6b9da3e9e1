/*
 * Shows at most one feedback window at a time and appends the remarks written in it to a text
 * file. ShowForm stores the handed-over text in a global and, for mode 0, creates or reuses the
 * window and puts that text in its heading. Saving stays inside the form: the remark goes from the
 * edit field to the file as one UTF-8 entry, and the outcome, good or bad, appears in the status
 * label.
 */
#include "Parvel.h"

#include "FileFault.h"
#include "Gbk.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString g_programText; // what the program handed over last: its name and version

class FeedbackForm : public QDialog {
public:
    explicit FeedbackForm(QWidget *owner) : QDialog(owner)
    {
        setObjectName(QStringLiteral("ParvelFeedbackForm"));
        setWindowTitle(QStringLiteral("反馈信息"));
        // Closing deletes the form along with any unsaved remark; g_form then turns null, so the
        // next ShowForm builds a fresh window.
        setAttribute(Qt::WA_DeleteOnClose);
        m_head = new QLabel(this);
        m_head->setObjectName(QStringLiteral("head"));
        auto *hint = new QLabel(QStringLiteral("请写下您对本软件的意见或遇到的问题："), this);
        m_text = new QPlainTextEdit(this);
        m_text->setObjectName(QStringLiteral("remark"));
        // Tab moves on to the buttons instead of putting a tab into the remark.
        m_text->setTabChangesFocus(true);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        m_status->setWordWrap(true);
        auto *save = new QPushButton(QStringLiteral("保存"), this);
        save->setObjectName(QStringLiteral("save"));
        auto *close = new QPushButton(QStringLiteral("关闭"), this);
        close->setObjectName(QStringLiteral("close"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(save);
        buttons->addWidget(close);
        auto *outer = new QVBoxLayout(this);
        outer->addWidget(m_head);
        outer->addWidget(hint);
        outer->addWidget(m_text, 1);
        outer->addWidget(m_status);
        outer->addLayout(buttons);
        resize(420, 280);
        connect(save, &QPushButton::clicked, this, [this] { saveRemark(); });
        connect(close, &QPushButton::clicked, this, &QDialog::close);
    }

    void setHead(const QString &text) { m_head->setText(text); }

private:
    void saveRemark()
    {
        const QString remark = m_text->toPlainText().trimmed();
        if (remark.isEmpty()) {
            m_status->setText(QStringLiteral("请先写下反馈内容。"));
            m_text->setFocus();
            return;
        }
        const QString path = QDir::current().filePath(QStringLiteral("feedback.txt"));
        // One entry is the date, two spaces, the heading as shown, a line break, the remark, and
        // an empty line that sets it apart from the next.
        const QByteArray entry = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ")
                                  + m_head->text() + QLatin1Char('\n') + remark + QStringLiteral("\n\n"))
                                     .toUtf8();
        // Unbuffered, so a write that fails has nothing left pending: the part of the remark
        // that did go in (a disk that fills up halfway) is cut off again, and the remarks
        // saved before stay as they were.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            m_status->setText(mv::fileWriteFailureText(path, file));
            return;
        }
        // The size before the write is the point to cut back to if only part of the entry goes in.
        const qint64 before = file.size();
        if (!mv::writeAll(file, entry)) {
            // The message is built before resize(), because a successful resize clears the error
            // held by the file object.
            m_status->setText(mv::fileWriteFailureText(path, file));
            file.resize(before);
            return;
        }
        // Reached only after a full write; on a failure the remark stays in the field for another
        // try.
        m_text->clear();
        m_status->setText(QStringLiteral("反馈已保存到文件“%1”。").arg(QDir::toNativeSeparators(path)));
    }

    QLabel *m_head;
    QPlainTextEdit *m_text;
    QLabel *m_status;
};

QPointer<FeedbackForm> g_form;

} // namespace

PARVEL_EXPORT void ShowForm(void *owner, const char *text, int mode)
{
    // A null or empty text leaves the one handed over earlier in place.
    if (text && *text)
        g_programText = mv::fromGbk(text);
    // At the program's start the text is only kept; the window is the user's to ask for.
    if (mode != 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The owner matters only when the window is created; one already open keeps its first owner.
    if (!g_form)
        g_form = new FeedbackForm(static_cast<QWidget *>(owner));
    g_form->setHead(g_programText);
    g_form->show();
    g_form->raise();
    g_form->activateWindow();
}
