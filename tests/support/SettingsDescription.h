#pragma once

#include "settings/MonitorSettings.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(TMonitorSettings)

// The settings record as one line, so that a mismatch shows every value.
QString Describe(const TMonitorSettings &settings);
