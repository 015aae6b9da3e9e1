// The preview window "打印预览": one page at a time, fitted into the window or at full
// size with scroll bars; page keys, the scheme list, printing and the scheme file.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QDialog>
#include <exception>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace lantra {

class clsPrint;
class PagePicture;

class LANTRA_EXPORT frmPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;
    // The preview window open now (one for the whole library), or null.
    static frmPreview *current();

    clsPrint *PrintObject() const { return m_print; }
    void setPrintObject(clsPrint *print) { m_print = print; }
    // The preview's own copy of the column list: widths before fitting, column pages.
    ColAttrList cltCol;

    // Runs each time the window is shown: sizes, page count, scheme list, page 1.
    void Form_Load();
    // Recount and redraw after a change of scheme or settings.
    void RefreshPage();

    // Status panels, counted from 1.
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    QAction *key(const QString &name) const;
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    double fitZoom() const { return m_fitZoom; }
    bool isFullSize() const;
    bool isPrinting() const { return m_printing; }

    // Commands of the tool bar, by key ("keyFirst", "keyNext", ...).
    void tlbPreview_ButtonClick(const QString &key);
    void cmbProject_Click();
    void picPage_MouseDown(double x, double y);
    void picPage_Click();
    void picBigPage_Click();

    // Closing the window while it prints waits for the print to end, then closes.
    void done(int result) override;

signals:
    // The print started by the print key has ended (printed, stopped or failed).
    void printFinished();

public:
    QToolBar *tlbPreview = nullptr;
    QComboBox *cmbProject = nullptr;
    QWidget *picBkg = nullptr;
    PagePicture *picPage = nullptr;
    PagePicture *picBigPage = nullptr;
    QScrollBar *hsPage = nullptr;
    QScrollBar *vsPage = nullptr;
    QStatusBar *stbPreview = nullptr;
    QProgressBar *prgPreview = nullptr;
    QToolButton *keyOtherButton = nullptr;
    QMenu *mnuOther = nullptr;

private:
    void addKey(const QString &name, const QString &caption, const QString &tip);
    void ShowFitted();
    void ShowFullSize();
    void DrawPage(int page);
    void GoToPage(int page);
    void SizeBigPage();
    double printableWidth() const;
    void keyPrint_Click();
    void endPrinting(bool ownPkg);
    void scrollChanged(bool horizontal);
    int innerWidth() const; // twips of picBkg
    int innerHeight() const;
    void reportLoadError(const QString &description);
    // The scheme list could not be read (no connection, no tables): says what is missing.
    void reportSchemesMissing(const std::exception &e);

    static QPointer<frmPreview> s_current;
    clsPrint *m_print = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    int m_currentPage = 1;
    int m_totalPages = 0;
    double m_fitZoom = 1;
    double m_pressX = 0;
    int m_pressY = 0;
    bool m_firstZoom = true;
    bool m_listReady = false;
    bool m_printing = false;
    int m_closeAfterPrint = -1; // a close asked for while printing: its result
    // Full-size view: visible area and, per scroll bar, armed flag, overflow mode and amount.
    double m_visibleW = 0, m_visibleH = 0;
    bool m_hArmed = false, m_vArmed = false;
    int m_hMode = 0, m_vMode = 0;
    double m_hAmount = 0, m_vAmount = 0;
};

} // namespace lantra
