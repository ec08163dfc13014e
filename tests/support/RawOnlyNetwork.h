#pragma once

#include <QString>
#include <QStringList>

// A network namespace of the command's own, with loopback up and an empty
// net.ipv4.ping_group_range (it is kept per namespace): datagram ICMP
// sockets are refused there, so every echo goes through a raw socket.

// Why no such namespace can be made here, or empty text.
QString WhyNoRawOnlyNetwork();
// The command, run in a namespace of its own as above. Run as root; the
// command runs as root too unless it changes that itself, and keeps the
// process id of the one started.
QStringList InRawOnlyNetwork(const QStringList &command);
