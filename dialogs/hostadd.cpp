#include "dialogs/hostadd.h"

#include "dialogs/DialogFont.h"
#include "platform/app/Application.h"
#include "platform/text/Cp932.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The character and its code point, as "「😀」(U+1F600)".
QString Named(const QString &character)
{
    // A lone surrogate is named by its own code.
    const char32_t code =
        character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
    return QStringLiteral("「") + character + QStringLiteral("」(U+") +
           QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char(')');
}

QLabel *Caption(QWidget *parent, const QString &text, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setFont(JapaneseFont(13));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

THostAddDlg::THostAddDlg(QWidget *AOwner) : TModalDialog(QSize(313, 113), AOwner)
{
    setWindowTitle(QStringLiteral("ホストの追加"));
    OKBtn = AddButton(QStringLiteral("OK"), QRect(79, 84, 75, 25), mrOk);
    CancelBtn = AddButton(QStringLiteral("ｷｬﾝｾﾙ"), QRect(167, 84, 75, 25), mrCancel);
    HostNameEdit = new QLineEdit(this);
    HostNameEdit->setGeometry(160, 12, 121, 20);
    Label2 = Caption(this, QStringLiteral("備　　　考"), QPoint(16, 48));
    Label1 = Caption(this, QStringLiteral("ホスト名またはIPアドレス"), QPoint(16, 16));
    NoteEdit = new QLineEdit(this);
    NoteEdit->setGeometry(80, 44, 201, 20);
    // No limit on what may be typed.
    HostNameEdit->setMaxLength(32767);
    NoteEdit->setMaxLength(32767);

    OKBtn->setDefault(true);
    setTabOrder(HostNameEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, NoteEdit);
    HostNameEdit->setFocus();
}

// Checked here rather than after the dialog has closed, so that what was
// typed is still there to correct: the host field first, then the note.
void THostAddDlg::done(int result)
{
    if (result == mrOk && (RefuseUnstorable(HostNameEdit, QStringLiteral("ホスト名")) ||
                           RefuseUnstorable(NoteEdit, QStringLiteral("備考"))))
        return;
    TModalDialog::done(result);
}

bool THostAddDlg::RefuseUnstorable(QLineEdit *Edit, const QString &field)
{
    const QString text = Edit->text();
    const auto character = platform::FirstUnstorable(text);
    if (!character)
        return false;
    platform::Application::ShowMessage(field + QStringLiteral("に、保存できない文字") +
                                       Named(text.mid(character->Start, character->Length)) +
                                       QStringLiteral("が含まれています。"));
    Edit->setFocus();
    Edit->setSelection(static_cast<int>(character->Start), static_cast<int>(character->Length));
    return true;
}
