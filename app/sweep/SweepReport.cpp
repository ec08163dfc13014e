/*
 * Hands a finished report to the writer for its format: the table and CSV take only the hosts,
 * while JSON and Prometheus also use the start, duration or settings.
 */
#include "app/sweep/SweepReport.h"

#include "app/sweep/SweepFormats.h"
#include "app/sweep/SweepTable.h"

std::string SweepReportText(const TSweepReport &report, TSweepFormat format)
{
    switch (format) {
    case TSweepFormat::Text:
        return SweepTableText(report.Hosts);
    case TSweepFormat::Csv:
        return SweepCsvText(report.Hosts);
    case TSweepFormat::Json:
        return SweepJsonText(report);
    case TSweepFormat::Prometheus:
        return SweepPrometheusText(report);
    }
    return {};
}
