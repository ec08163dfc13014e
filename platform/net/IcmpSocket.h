#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <vector>

// The ICMP sockets the echo library sends on: an unprivileged datagram
// ("ping") socket where the kernel allows one, else a raw socket.
namespace platform::icmp {

struct EchoSocket {
    int Fd = -1;
    bool Raw = false;
    uint16_t Identifier = 0; // ours on raw sockets; the kernel sets it on datagram sockets
    uint16_t Sequence = 0;
    int Ttl = -1;
    uint32_t Peer = 0; // the destination a raw socket is connected to; 0 before the first echo
    std::vector<uint8_t> Received;
};

// Opens a socket ready for echoes, or returns nullptr with errno set. The
// kind that opens is tried first by every later call of the process.
EchoSocket *OpenEchoSocket();
// The next call tries the datagram socket first again: for whoever has just
// allowed ping sockets, which a raw socket that still opens would hide.
void ForgetWorkingSocketKind();
void CloseEchoSocket(EchoSocket *socket);

// Empties both queues of the socket.
void DiscardQueued(int fd);
// Points a raw socket at the destination; datagram sockets need nothing.
bool ConnectRaw(EchoSocket &socket, const sockaddr_in &to);
bool SetTtl(EchoSocket &socket, uint8_t ttl);

} // namespace platform::icmp
