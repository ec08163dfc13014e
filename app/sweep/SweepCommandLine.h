#pragma once

#include "app/sweep/PluginCheck.h"
#include "app/sweep/SweepReport.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a sweep is asked to do: which control file, and what it prints.
struct TSweepOptions {
    QString ControlFile = QStringLiteral("quorvel.ini");
    TSweepFormat Format = TSweepFormat::Text;
    // A monitoring plugin's line and status in place of the format.
    std::optional<TCheckThresholds> Check;
    // Sweeps this many seconds apart, start to start, until a termination
    // signal, with a line per change of a host's outcome; none for one sweep.
    std::optional<int> WatchSeconds;
    // The operator's command, run once per change of a watch; empty for none.
    QString OnChange;
    // Where the Prometheus exposition goes after each sweep; empty for
    // nowhere.
    QString Textfile;
};

// What quorvel-sweep's arguments ask for.
struct TSweepRequest {
    enum class TKind { Sweep, Usage, Version, Refused };
    TKind Kind = TKind::Sweep;
    TSweepOptions Options;
    // Why the arguments were refused: the line for standard error.
    QString Refusal;
};

// The arguments after the program's name.
TSweepRequest SweepRequestOf(const QStringList &arguments);

// The paragraph --help prints.
QString SweepUsage();
// The line --version prints.
QString SweepVersion();
