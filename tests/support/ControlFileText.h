#pragma once

#include "settings/ControlFile.h"

#include <QByteArray>

// The control file as the writer makes it.
QByteArray WrittenText(const TControlFileContent &content);
// The same content as a hand-edited file with LF line ends, which the writer
// never makes: only a save turns it into the writer's own.
QByteArray HandEditedText(const TControlFileContent &content);
