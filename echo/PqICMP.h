#pragma once

#include "platform/net/IcmpLibrary.h"
#include "platform/net/Libraries.h"
#include "platform/text/Exception.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

// Raised when an echo component cannot be built.
class EICMPError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// One report per echo: Status 0 answered, -1 name not resolved, else the
// echo library's status. IPAddress is code page 932 text (dotted decimal).
using TOnReply =
    std::function<void(QObject *Sender, int32_t Status, const std::string &IPAddress, int32_t RTT, uint8_t TTL)>;

// One echo's report whole: OnReply's arguments, and what the window does not
// show: the round trip to the microsecond, and the address the host's name
// resolved to (network byte order; 0 when it did not resolve).
struct TEchoReport {
    int32_t Status = 0;
    std::string IPAddress;
    uint8_t TTL = 0;
    int64_t RttMicroseconds = 0;
    uint32_t Destination = 0;

    // The round trip in whole milliseconds, as OnReply gives it.
    int32_t RTT() const { return static_cast<int32_t>(RttMicroseconds / 1000); }
};

// Sends a series of ICMP echo requests to one IPv4 host and reports each.
// Ping runs on the calling thread; properties are set before it runs.
class TPqICMP : public QObject {
    Q_OBJECT

public:
    explicit TPqICMP(QObject *AOwner);
    ~TPqICMP() override;

    void Ping();
    std::string GetMessageString(int32_t Status) const;
    // The report OnReply is being given, valid while it runs, on the thread
    // that runs Ping.
    const TEchoReport &CurrentReport() const { return Reported; }

    TOnReply OnReply;
    std::string Address;
    int32_t BlockSize = 64;
    uint8_t TTL = 255;
    int32_t Timeout = 5000;
    int32_t Delay = 1000;
    int32_t NumberOfPings = 3;

    std::string WinsockVersion;
    std::string WinsockHighVersion;
    std::string WinsockDescription;
    int32_t MaxSockets = 0;
    int32_t MaxUdpDg = 0;

private:
    void OpenICMP();
    void CheckEchoHandle();
    void Report(TEchoReport report);
    void Pause();

    platform::HMODULE hICMPdll = nullptr;
    platform::TIcmpCreateFile IcmpCreateFile = nullptr;
    platform::TIcmpCloseHandle IcmpCloseHandle = nullptr;
    platform::TIcmpSendEcho IcmpSendEcho = nullptr;
    platform::HANDLE hICMP = nullptr;
    TEchoReport Reported;
};

// The text of a reported status; empty text means the echo succeeded.
std::string GetMessageString(int32_t Status);
