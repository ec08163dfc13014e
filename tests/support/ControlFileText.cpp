/*
 * Renders control file content as bytes through ControlFileLines, and also as a variant with
 * LF-only line ends.
 */
#include "tests/support/ControlFileText.h"

QByteArray WrittenText(const TControlFileContent &content)
{
    return QByteArray::fromStdString(ControlFileLines(content).Text());
}

QByteArray HandEditedText(const TControlFileContent &content) { return WrittenText(content).replace("\r\n", "\n"); }
