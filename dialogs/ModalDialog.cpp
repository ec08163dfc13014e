/*
 * Base for fixed-size dialogs: subclasses place buttons with AddButton, and each button closes the
 * dialog with its result through done. An outer-placement helper is attached to the dialog at
 * construction.
 */
#include "dialogs/ModalDialog.h"

#include "platform/app/OuterPlacement.h"

#include <QPushButton>

TModalDialog::TModalDialog(const QSize &clientSize, QWidget *parent) : QDialog(parent)
{
    setFixedSize(clientSize);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    new platform::TOuterPlacement(*this);
}

QPushButton *TModalDialog::AddButton(const QString &caption, const QRect &geometry, ModalResult result)
{
    auto *button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    // Enter presses the focused button, and the default one from anywhere else.
    button->setAutoDefault(true);
    // Goes through the virtual done, so a subclass can check its input and keep the dialog open.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}
