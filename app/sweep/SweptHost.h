#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TEchoReport;

// One host of the control file and what its sweep found. Host, note and
// message are code page 932, as in the window's cells.
struct TSweptHost {
    std::string Host;
    std::string Note;
    // Reports in, as the window's "回数"; failed ones among them.
    int32_t Attempts = 0;
    int32_t Failures = 0;
    // What the window's message cell shows: the latest reply's address or
    // failure text.
    std::string Message = "Ping!";
    // Round trips of the answered echoes, in microseconds.
    int64_t RttMin = 0;
    int64_t RttMax = 0;
    int64_t RttSum = 0;
    // The time to live of the latest answer.
    std::optional<uint8_t> ReplyTtl{};
    // The address the host's name resolved to, dotted decimal; empty while
    // none did.
    std::string Address{};
    // The latest report said the name resolved to no address.
    bool UnknownName = false;

    int32_t Answered() const { return Attempts - Failures; }
    // Failed reports in percent; 100 when there were none at all, as no
    // answer came.
    double LossPercent() const;
    // The mean round trip of the answered echoes, in microseconds; none
    // without an answer.
    std::optional<double> RttAverage() const;
};

// Counts one echo's report into its host, as the window counts it into its
// row, and takes in its round trip, time to live and address.
void CountEcho(TSweptHost &host, const TEchoReport &report);
