// Keys for the panel's commands, and the panel's buttons named for
// assistive tools. The speed buttons take no focus, so their keys are the
// keyboard's way to them.
#include "monitor/main.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <initializer_list>

namespace {

// The key clicks its button, which does nothing while the button is
// disabled. Bound to the main window, the key is left alone while a dialog,
// a window of its own, is active.
void BindKey(QWidget &owner, Qt::Key key, QAbstractButton *button, Qt::ShortcutContext context = Qt::WindowShortcut)
{
    new QShortcut(QKeySequence(key), &owner, button, &QAbstractButton::click, context);
}

} // namespace

void TMainForm::BindKeys()
{
    BindKey(*this, Qt::Key_F5, RetrieveBtn);
    BindKey(*this, Qt::Key_Insert, AddHostBtn);
    BindKey(*this, Qt::Key_F2, ModHostBtn);
    BindKey(*this, Qt::Key_Delete, DelHostBtn);
    // Enter modifies only from the table, where the selected row is;
    // elsewhere it stays the focused widget's own key.
    BindKey(*MainViewSGrid, Qt::Key_Return, ModHostBtn, Qt::WidgetShortcut);
    BindKey(*MainViewSGrid, Qt::Key_Enter, ModHostBtn, Qt::WidgetShortcut);

    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{RetrieveBtn, AddHostBtn, ModHostBtn, DelHostBtn, OptionBtn, ExitBtn})
        button->setAccessibleName(button->text());
    RetrieveBtn->setAccessibleDescription(QStringLiteral("F5"));
    AddHostBtn->setAccessibleDescription(QStringLiteral("Insert"));
    ModHostBtn->setAccessibleDescription(QStringLiteral("F2, Enter"));
    DelHostBtn->setAccessibleDescription(QStringLiteral("Delete"));
}
