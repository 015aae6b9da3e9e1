/*
 * Shows how far a backup has come in a small window of fixed size. A message numbered 1029, posted
 * to handle(), runs OnProgress, which puts the percentage into the text, copies the bound texts to
 * the labels, sets the bar and repaints at once. The caption passed in reaches its label with the
 * first such message; until then the fixed text stands there.
 */
#include "ZipProgressDlg.h"

#include "DialogUnits.h"

#include <QLabel>
#include <QPainter>

namespace quarnpub {

ProgressBarFrame::ProgressBarFrame(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void ProgressBarFrame::setPercent(int percent)
{
    // Asks for no repaint itself; OnProgress repaints the whole dialog after setting the value.
    m_percent = qBound(0, percent, 100);
}

void ProgressBarFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    // Whole-number division rounds down: 212 pixels at 50 percent fill 106, while 90 pixels at 1
    // percent give 0 and nothing is drawn.
    const int filled = area.width() * m_percent / 100;
    if (filled <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(area.left(), area.top(), filled, area.height()), QColor(0, 0, 255));
}

CZipProgressDlg::CZipProgressDlg(const QString &caption) : QDialog(nullptr, Qt::Tool), m_strText(caption)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("备份"));
    setFont(dialogFont());
    const DialogUnits du(font());
    setFixedSize(du.size(226, 63));

    m_text = new QLabel(QStringLiteral("正在进行备份..."), this);
    m_text->setGeometry(du.rect(5, 7, 214, 9));
    m_bar = new ProgressBarFrame(this);
    m_bar->setGeometry(du.rect(6, 26, 214, 15));
    m_percentLabel = new QLabel(this);
    m_percentLabel->setGeometry(du.rect(99, 46, 24, 9));

    m_receiver = new mv::MessageReceiver(this);
    connect(m_receiver, &mv::MessageReceiver::received, this, [this](const mv::WinMessage &m) {
        if (m.msg == 1029)
            OnProgress(int(m.wParam));
    });
    centreOnScreen(this);
}

mv::MsgHandle CZipProgressDlg::handle() const
{
    return m_receiver->handle();
}

void CZipProgressDlg::UpdateData()
{
    m_text->setText(m_strText);
    m_percentLabel->setText(m_strPercent);
    // The bar's own text is always empty; the bar shows only its filling.
}

void CZipProgressDlg::OnProgress(int percent)
{
    m_strPercent = QString::number(percent) + QStringLiteral("%");
    UpdateData();
    m_bar->setPercent(percent);
    // Painted now: the calling thread is busy packing and handles no paint requests.
    if (isVisible())
        repaint();
}

void CZipProgressDlg::DestroyWindow()
{
    // The object must come from new, and the caller's pointer is dead after this call.
    hide();
    delete this;
}

} // namespace quarnpub
