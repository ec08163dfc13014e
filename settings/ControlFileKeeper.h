#pragma once

#include "platform/files/StringList.h"
#include "settings/ControlFile.h"
#include "settings/MonitorSettings.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Where a save keeps what the control file held beyond what this run took in.
constexpr const char *ControlFileCopy = "quorvel.ini.bak";

// Keeps a save from overwriting what this run never took in of the control
// file: all of it when the start-up read stopped short (the file could not be
// opened or locked, a value stopped the read, it was too large, memory ran
// out) or left host pairs out, and whatever another instance wrote there
// since this run read or wrote it. Before such content is replaced, it is
// copied byte for byte to ControlFileCopy. An empty or missing file needs no
// copy, nor one that holds what the save writes. UI thread only.
class TControlFileKeeper {
public:
    // ReadControlFile, noting whether it took in the whole file.
    void Read(TControlFileTarget &target, TMonitorSettings &settings, int hostLimit);
    // Writes the lines in place of the control file, first keeping a copy
    // where one is due. Raises the errors of both files; the control file is
    // then as it was.
    void Save(const platform::TStringList &lines);
    // The full path of the copy kept since the last call, if one was.
    std::optional<QString> TakeKeptCopy();

private:
    // The digest of the content a save may replace without a copy: what this
    // run read whole, wrote or copied. None while that is not known.
    std::optional<QByteArray> Replaceable;
    std::optional<QString> KeptCopy;
};

// The full path a save writes the control file to.
QString ControlFileFullPath();

// Tells where the copy of the control file is.
QString KeptControlFileMessage(const QString &copyPath);
