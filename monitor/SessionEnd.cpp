#include "monitor/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

void TSessionEnd::Request()
{
    Requested = true;
    Proceed();
}

void TSessionEnd::SetWindow(QWidget *window)
{
    Window = window;
    // Queued, so that the close runs inside the event loop, which ends with it.
    if (Requested)
        QMetaObject::invokeMethod(this, &TSessionEnd::Proceed, Qt::QueuedConnection);
}

void TSessionEnd::Proceed()
{
    if (!Requested)
        return;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // Its exec() returns, and the command that called it goes on, first.
        QMetaObject::invokeMethod(this, &TSessionEnd::Proceed, Qt::QueuedConnection);
        return;
    }
    if (!Window)
        return;
    Requested = false;
    // A window the operator has closed already has saved.
    if (!Window->isVisible())
        return;
    qApp->installEventFilter(this);
    Window->close();
    qApp->removeEventFilter(this);
}

bool TSessionEnd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched); box && box->icon() != QMessageBox::Critical)
            QMetaObject::invokeMethod(box, &QMessageBox::reject, Qt::QueuedConnection);
    return false;
}
