#pragma once

#include <QString>
#include <cstdint>
#include <string>

// Texts and figures as every output format writes them.

// Code page 932 text as it reads, every control character (tab, CR, LF, the
// rest of C0, DEL) a space, so that it stays on its line.
QString OneLineText(const std::string &cp932);
// Microseconds as milliseconds with three decimals: "0.042".
QString MillisecondsText(double microseconds);
// Microseconds as seconds with six decimals: "0.000042".
QString SecondsText(double microseconds);
// A percentage to two decimals at most: "0", "50", "33.33".
QString PercentText(double percent);
