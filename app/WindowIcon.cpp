/*
 * Builds one application-wide icon from eight bundled PNG sizes, 16 to 256 pixels square.
 */
#include "app/WindowIcon.h"

#include <QApplication>
#include <QIcon>

void InstallWindowIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/quorvel.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}
