#pragma once

#include "dialogs/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a host name or address and a note. OK with a character the
// control file cannot store stays open, names the character and selects it.
class THostAddDlg : public TModalDialog {
    Q_OBJECT

public:
    explicit THostAddDlg(QWidget *AOwner = nullptr);

    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLineEdit *HostNameEdit;
    QLabel *Label2;
    QLabel *Label1;
    QLineEdit *NoteEdit;

    void done(int result) override;

private:
    bool RefuseUnstorable(QLineEdit *Edit, const QString &field);
};
