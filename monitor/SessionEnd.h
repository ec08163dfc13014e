#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Closes the main window by its ordinary path, and so saves, when the
// session ends. Modal dialogs and message boxes go first, each cancelled as
// its close box would, and each exec() returns to its command before the
// next is closed; then the window closes, once. A message box the close
// itself shows is closed too, as no one may be there to read it, unless it
// tells of an error: a close that could not save stays open with its error.
class TSessionEnd : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks for the close.
    void Request();
    // The window to close, once it has been built; a request that came
    // while it was being built is carried out now.
    void SetWindow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Proceed();

    QPointer<QWidget> Window;
    bool Requested = false;
};
