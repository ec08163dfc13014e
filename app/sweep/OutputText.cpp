/*
 * Provides the text helpers shared by the sweep outputs: CP932 text flattened to one line, times
 * in fixed decimals, and percentages rounded to hundredths.
 */
#include "app/sweep/OutputText.h"

#include "platform/text/Cp932.h"

#include <cmath>

QString OneLineText(const std::string &cp932)
{
    QString text = platform::FromCp932(cp932);
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return text;
}

QString MillisecondsText(double microseconds) { return QString::number(microseconds / 1000.0, 'f', 3); }

QString SecondsText(double microseconds) { return QString::number(microseconds / 1e6, 'f', 6); }

// Rounding comes before the 'g' format, so 33.3333 prints as 33.33 and 50.0 prints as 50.
QString PercentText(double percent) { return QString::number(std::round(percent * 100.0) / 100.0, 'g', 6); }
