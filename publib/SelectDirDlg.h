// The small chooser between the floppy drive and another folder.
#pragma once

#include <QDialog>

class QPushButton;

namespace quarnpub {

class CSelectDirDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 1003, IDC_OTHER = 1016 };

    explicit CSelectDirDlg(QWidget *owner = nullptr);

    // The chosen path, empty at the start.
    QString m_strPath;

    QPushButton *floppyButton() const { return m_floppy; }
    QPushButton *otherButton() const { return m_other; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void OnOK();
    void OnOther();

    QPushButton *m_floppy = nullptr;
    QPushButton *m_other = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quarnpub
