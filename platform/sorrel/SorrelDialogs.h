// The print window "票据打印" and the preview window of one bill.
#pragma once

#include "SorrelRender.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace sorrel {

// Chooses where the bill goes: an installed printer, or a PDF file when none is set up.
// The batch print of the bill windows presses its "确定" by the window's title, so the
// title and the button's text stay as they are.
class SorrelPrintDialog : public QDialog {
    Q_OBJECT
public:
    SorrelPrintDialog(const QString &title, int pages, const QString &pdfPath, QWidget *parent = nullptr);

    // The printer choice that writes a PDF file.
    static QString pdfChoice();
    // Where a PDF goes unless the user says otherwise: the file named by the environment
    // variable MORVANE_SORREL_PDF, else the user's documents folder, title and bill number.
    // The name with every character a file name cannot hold replaced by "_".
    static QString safeFileName(QString name);
    static QString defaultPdfPath(const QString &title, const QString &billNo);

    bool toPdf() const;
    QString printerName() const; // empty for a PDF
    QString pdfPath() const;
    int copies() const;
    void setPdfPath(const QString &path);
    void setCopies(int copies);
    bool choosePrinter(const QString &name);
    QPushButton *okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    void updateState();
    void browse();
    QComboBox *m_printer;
    QLineEdit *m_pdf;
    QPushButton *m_browse;
    QSpinBox *m_copies;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Shows the pages of one bill as they will be printed.
class SorrelPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit SorrelPreviewDialog(const BillJob &job, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const { return m_page; }
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The page as the window shows it.
    QImage pageImage(int page) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    BillJob m_job;
    int m_page = 0;
    double m_zoom = 1.0;
    QLabel *m_picture;
    QLabel *m_pageLabel;
    QScrollArea *m_scroll;
    QPushButton *m_first;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_last;
    QComboBox *m_zoomBox;
};

} // namespace sorrel
