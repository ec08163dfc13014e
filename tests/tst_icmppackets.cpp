// Reading received ICMP bytes and control messages (untrusted input) and
// mapping ICMP errors.
#include "platform/net/IcmpControlMessages.h"
#include "platform/net/IcmpLibrary.h"
#include "platform/net/IcmpPackets.h"

#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime> // struct timespec, which linux/errqueue.h uses undeclared
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>

using Bytes = std::vector<uint8_t>;
// Tests the ICMP readers against byte buffers built by hand: raw IPv4 datagrams that carry echo
// messages, bare echo messages, and control-message buffers laid out with the CMSG macros. The
// helpers in the anonymous namespace build each buffer from parts: an IP header, an echo message
// with a fresh checksum, and a cmsghdr with its payload. Changed, Cut and Joined then make broken
// variants by flipping a bit, truncating or concatenating. Each data-driven slot has a _data
// function that adds rows in its addColumn order, and a body with the same name that fetches them.
// The metatype registration lets QTest carry byte vectors in those columns.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Options, if the length asks for them, are no-operations: not zeros, so a
// checksum that took them in would not verify.
Bytes IpHeader(uint8_t versionAndLength, uint8_t ttl)
{
    // The size is the low nibble times 4, with 20 as the floor. For example, 0x46 gives 24 bytes,
    // and the last 4 are NOP option bytes. 0x44 would give 16, which is raised to 20 so the fill
    // and the TTL write stay in range.
    Bytes header(std::max<size_t>(20, static_cast<size_t>(versionAndLength & 0x0F) * 4), IPOPT_NOP);
    // Only the fixed 20-byte part is zeroed, so the header checksum and the addresses stay zero,
    // and only the version, length and TTL vary between rows.
    std::fill_n(header.begin(), 20, uint8_t{0});
    header[0] = versionAndLength;
    // Byte 8 of an IPv4 header is the TTL field, which rawReplies expects back as Ttl.
    header[8] = ttl;
    return header;
}

// An ICMP message of this type and code in the form of an echo, its checksum
// made anew.
Bytes EchoReply(uint16_t identifier, uint16_t sequence, size_t dataSize, uint8_t type = 0, uint8_t code = 0)
{
    Bytes data(dataSize, 0xA7);
    // Starting from a built echo request takes the identifier, the sequence and the data layout
    // from the code under test; only the type and code are overwritten afterwards.
    Bytes packet = platform::icmp::BuildEchoRequest(identifier, sequence, data.data(), data.size());
    packet[0] = type;
    packet[1] = code;
    // The checksum field must be zero while the sum is taken. Storing the result high byte first
    // gives the form that requestChecksumVerifies shows summing to zero.
    packet[2] = packet[3] = 0;
    const uint16_t sum = platform::icmp::Checksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum);
    return packet;
}

Bytes Changed(Bytes bytes, size_t at)
{
    // Flips bit 4 of one byte. For example, offset 23 in a packet with a 20-byte IP header lands
    // on the low checksum byte of the ICMP message.
    bytes[at] ^= 0x10;
    return bytes;
}

Bytes Joined(Bytes first, const Bytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

template <typename T>
Bytes BytesOf(const T &value)
{
    Bytes bytes(sizeof value);
    // Copies the object's bytes in host order, padding included, the way the kernel writes the
    // structure.
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A control message as the kernel lays it out, padded to the next one; its
// cmsg_len may claim another length.
Bytes ControlMessage(int level, int type, const Bytes &data, size_t claimed = 0)
{
    // CMSG_SPACE rounds the payload up to alignment, so a message joined after this one starts
    // where the next header is expected. The zero fill keeps the padding zero.
    Bytes message(CMSG_SPACE(data.size()), 0);
    cmsghdr header{};
    // A claimed length of 0 means the true length. Any other value lets a row claim more than the
    // buffer holds, or less than a header.
    header.cmsg_len = claimed ? claimed : CMSG_LEN(data.size());
    header.cmsg_level = level;
    header.cmsg_type = type;
    std::memcpy(message.data(), &header, sizeof header);
    // The payload starts at CMSG_LEN(0), the aligned header size, which is where CMSG_DATA points.
    std::copy(data.begin(), data.end(), message.begin() + CMSG_LEN(0));
    return message;
}

// The payload is an int, the size the receivedTtl rows treat as a full IP_TTL value.
Bytes TtlMessage(int ttl) { return ControlMessage(SOL_IP, IP_TTL, BytesOf(ttl)); }

sock_extended_err QueuedError(uint8_t origin, uint8_t type, uint8_t code, uint32_t error)
{
    sock_extended_err queued{};
    queued.ee_errno = error;
    queued.ee_origin = origin;
    queued.ee_type = type;
    queued.ee_code = code;
    return queued;
}

sockaddr_in Sender(sa_family_t family, const char *address)
{
    sockaddr_in sender{};
    sender.sin_family = family;
    // inet_addr returns the address in network byte order, as it is stored in sin_addr.
    sender.sin_addr.s_addr = inet_addr(address);
    return sender;
}

// IP_RECVERR as ip_recv_error writes it: the error, then its sender.
Bytes ErrorMessage(const sock_extended_err &error, const sockaddr_in &sender, size_t claimed = 0)
{
    // The default length covers both structures. Smaller claimed values cut the sender off while
    // its bytes stay in the buffer.
    return ControlMessage(SOL_IP, IP_RECVERR, Joined(BytesOf(error), BytesOf(sender)), claimed);
}

// ICMP origin with type 3, code 1 and EHOSTUNREACH; queuedError checks this type and code only for
// ICMP-origin rows.
const sock_extended_err Unreachable = QueuedError(SO_EE_ORIGIN_ICMP, 3, 1, EHOSTUNREACH);
// Local origin, with type and code left zero.
const sock_extended_err TooBig = QueuedError(SO_EE_ORIGIN_LOCAL, 0, 0, EMSGSIZE);
const sockaddr_in Router = Sender(AF_INET, "198.18.0.1");

} // namespace

class TestIcmpPackets : public QObject {
    Q_OBJECT

private slots:
    void requestChecksumVerifies()
    {
        // 8 header bytes plus 63 data bytes make the 71 checked below. The odd count exercises the
        // padded final byte in the sum.
        const Bytes data(63, 0xA7); // odd length: the last byte is padded
        const Bytes packet = platform::icmp::BuildEchoRequest(0x1234, 0xBEEF, data.data(), data.size());
        QCOMPARE(packet.size(), size_t{71});
        QCOMPARE(packet[0], uint8_t{8});
        // A sum taken over a valid message, its own checksum field included, comes to zero.
        QCOMPARE(platform::icmp::Checksum(packet.data(), packet.size()), uint16_t{0});
        const auto header = platform::icmp::ReadEchoHeader(packet.data(), packet.size());
        QVERIFY(header);
        QCOMPARE(header->Identifier, uint16_t{0x1234});
        QCOMPARE(header->Sequence, uint16_t{0xBEEF});
    }

    void rawReplies_data()
    {
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("dataSize");

        const Bytes reply = EchoReply(7, 9, 64);
        QTest::newRow("reply") << Joined(IpHeader(0x45, 61), reply) << true << 64;
        // With 0x46 the echo message starts at offset 24, not 20, so the reader must take the
        // header length from the packet.
        QTest::newRow("reply after IP options") << Joined(IpHeader(0x46, 61), reply) << true << 64;
        QTest::newRow("reply without data") << Joined(IpHeader(0x45, 61), EchoReply(7, 9, 0)) << true << 0;
        QTest::newRow("empty") << Bytes{} << false << 0;
        // 19 bytes, one short of the smallest IPv4 header.
        QTest::newRow("shorter than an IP header") << Bytes(19, 0x45) << false << 0;
        // Version 6 in the high nibble, with an otherwise valid header length.
        QTest::newRow("IPv6 version") << Joined(IpHeader(0x65, 61), reply) << false << 0;
        // A header length of 4 words gives 16 bytes, below the 20-byte minimum.
        QTest::newRow("header length below 20") << Joined(IpHeader(0x44, 61), reply) << false << 0;
        Bytes longHeader = Joined(IpHeader(0x45, 61), EchoReply(7, 9, 20));
        // The packet is 20 + 8 + 20 = 48 bytes, while 0x4F claims 15 * 4 = 60 bytes of header.
        longHeader[0] = 0x4F; // claims 60 bytes of header in a 48-byte packet
        QTest::newRow("header length past the packet") << longHeader << false << 0;
        // 7 bytes after the IP header, one short of the 8-byte echo header.
        QTest::newRow("echo header cut short") << Joined(IpHeader(0x45, 61), Bytes(7, 0)) << false << 0;
        QTest::newRow("echo request, not reply") << Joined(IpHeader(0x45, 61), EchoReply(7, 9, 8, 8)) << false << 0;
        QTest::newRow("reply with a code") << Joined(IpHeader(0x45, 61), EchoReply(7, 9, 8, 0, 1)) << false << 0;
        // Type 11 with a valid checksum; only echo replies of code 0 are accepted.
        QTest::newRow("error message") << Joined(IpHeader(0x45, 61), EchoReply(7, 9, 28, 11)) << false << 0;
        // The checksum, over the whole ICMP message and nothing before it.
        const Bytes oddReply = Joined(IpHeader(0x45, 61), EchoReply(7, 9, 63));
        QTest::newRow("reply of odd length") << oddReply << true << 63;
        // Offset 23 is byte 3 of the ICMP message, the low checksum byte.
        QTest::newRow("checksum broken") << Changed(Joined(IpHeader(0x45, 61), reply), 23) << false << 0;
        // The last byte of an odd-length message is the one padded out for the sum, so changing it
        // must still make the checksum fail.
        QTest::newRow("odd last byte changed") << Changed(oddReply, oddReply.size() - 1) << false << 0;
    }

    void rawReplies()
    {
        QFETCH(Bytes, packet);
        QFETCH(bool, accepted);
        QFETCH(int, dataSize);
        const auto reply = platform::icmp::ReadRawReply(packet.data(), packet.size());
        QCOMPARE(bool(reply), accepted);
        if (!reply)
            return;
        QCOMPARE(reply->Header.Identifier, uint16_t{7});
        QCOMPARE(reply->Header.Sequence, uint16_t{9});
        QCOMPARE(reply->Ttl, uint8_t{61});
        QCOMPARE(reply->DataSize, size_t(dataSize));
        // The data always runs to the end of the packet. For example, 20 + 8 + 64 gives offset 28
        // and size 64, ending at 92.
        QCOMPARE(reply->DataOffset + reply->DataSize, packet.size());
    }

    void datagramReplies()
    {
        const Bytes reply = EchoReply(3, 4, 10);
        // Without an IP header, the data starts right after the 8-byte echo header.
        const auto read = platform::icmp::ReadDatagramReply(reply.data(), reply.size());
        QVERIFY(read);
        QCOMPARE(read->DataOffset, size_t{8});
        QCOMPARE(read->DataSize, size_t{10});
        // 7 bytes is short of an echo header, and a null buffer of size 0 is refused rather than
        // read.
        QVERIFY(!platform::icmp::ReadDatagramReply(reply.data(), 7));
        QVERIFY(!platform::icmp::ReadDatagramReply(nullptr, 0));
    }

    void receivedTtl_data()
    {
        QTest::addColumn<Bytes>("control");
        QTest::addColumn<int>("ttl"); // -1: none

        // CMSG_SPACE pads the single data byte out to alignment. An IP_TTL joined after it is
        // found only if the reader steps by the padded length.
        const Bytes tos = ControlMessage(SOL_IP, IP_TOS, {0x10}); // 1 byte of data, then padding
        QTest::newRow("IP_TTL") << TtlMessage(61) << 61;
        QTest::newRow("IP_TTL after a message with padding") << Joined(tos, TtlMessage(61)) << 61;
        // The same type number at SOL_SOCKET level must not be taken as a TTL.
        QTest::newRow("TTL of another level") << ControlMessage(SOL_SOCKET, IP_TTL, BytesOf(61)) << -1;
        // One data byte, which is less than the int an IP_TTL carries.
        QTest::newRow("IP_TTL shorter than an int") << ControlMessage(SOL_IP, IP_TTL, {61}) << -1;
        QTest::newRow("cmsg_len past the buffer")
            << ControlMessage(SOL_IP, IP_TTL, BytesOf(61), CMSG_LEN(sizeof(int)) + 64) << -1;
        // The cut leaves the second message its header and 2 data bytes, too few for an int.
        QTest::newRow("second message cut short") << Cut(Joined(tos, TtlMessage(61)), tos.size() + CMSG_LEN(2)) << -1;
        QTest::newRow("cmsg_len below a header, then IP_TTL")
            << Joined(ControlMessage(SOL_IP, IP_TOS, {}, 1), TtlMessage(61)) << -1;
        // One byte short of a cmsghdr, so no message can be read.
        QTest::newRow("shorter than a header") << Cut(TtlMessage(61), CMSG_LEN(0) - 1) << -1;
    }

    void receivedTtl()
    {
        QFETCH(Bytes, control);
        QFETCH(int, ttl);
        const auto read = platform::icmp::ReadReceivedTtl(control.data(), control.size());
        // -1 stands for no TTL, matching the column's convention.
        QCOMPARE(read ? *read : -1, ttl);
    }

    void queuedError_data()
    {
        QTest::addColumn<Bytes>("control");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("offender"); // empty: none

        const Bytes unreachable = ErrorMessage(Unreachable, Router);
        const int icmp = SO_EE_ORIGIN_ICMP;
        QTest::newRow("ICMP error and its sender") << unreachable << true << icmp << EHOSTUNREACH << "198.18.0.1";
        // An AF_UNSPEC sender counts as no offender, even though its bytes are present.
        QTest::newRow("local error, sender unset")
            << ErrorMessage(TooBig, Sender(AF_UNSPEC, "0.0.0.0")) << true << int{SO_EE_ORIGIN_LOCAL} << EMSGSIZE << "";
        // The message holds only the error, so the error is found but has no offender.
        QTest::newRow("no room for the sender")
            << ControlMessage(SOL_IP, IP_RECVERR, BytesOf(Unreachable)) << true << icmp << EHOSTUNREACH << "";
        // cmsg_len covers the error and 8 more bytes, less than a sockaddr_in. The sender's bytes
        // lie in the buffer but outside the message, so they are not read.
        QTest::newRow("sender past cmsg_len")
            << ErrorMessage(Unreachable, Router, CMSG_LEN(sizeof(sock_extended_err) + 8)) << true << icmp
            << EHOSTUNREACH << "";
        QTest::newRow("after IP_TTL") << Joined(TtlMessage(61), unreachable) << true << icmp << EHOSTUNREACH
                                      << "198.18.0.1";
        QTest::newRow("cmsg_len past the buffer")
            << Cut(unreachable, CMSG_LEN(sizeof(sock_extended_err))) << false << 0 << 0 << "";
        QTest::newRow("second message cut short")
            << Cut(Joined(TtlMessage(61), unreachable), CMSG_SPACE(sizeof(int)) + CMSG_LEN(8)) << false << 0 << 0 << "";
    }

    void queuedError()
    {
        QFETCH(Bytes, control);
        QFETCH(bool, found);
        QFETCH(int, origin);
        QFETCH(int, errorNumber);
        QFETCH(QString, offender);
        const auto error = platform::icmp::ReadQueuedError(control.data(), control.size());
        QCOMPARE(bool(error), found);
        if (!error)
            return;
        QCOMPARE(int{error->Origin}, origin);
        QCOMPARE(error->Errno, uint32_t(errorNumber));
        if (origin == SO_EE_ORIGIN_ICMP) {
            QCOMPARE(error->Type, uint8_t{3});
            QCOMPARE(error->Code, uint8_t{1});
        }
        // Offender holds the address in network order, as sin_addr does, so inet_ntoa formats it
        // directly. value_or(0) only gives the in_addr a value when there is no offender.
        in_addr sender{error->Offender.value_or(0)};
        QCOMPARE(error->Offender ? QString::fromLatin1(inet_ntoa(sender)) : QString(), offender);
    }

    void errorStatuses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        // Several destination-unreachable codes share one status: codes 0, 6, 9 and 11 map like
        // net unreachable, and codes 1, 7 and 13 map like host unreachable.
        QTest::newRow("net unreachable") << 3 << 0 << 11002;
        QTest::newRow("host unreachable") << 3 << 1 << 11003;
        QTest::newRow("protocol unreachable") << 3 << 2 << 11004;
        QTest::newRow("port unreachable") << 3 << 3 << 11005;
        QTest::newRow("fragmentation needed") << 3 << 4 << 11009;
        QTest::newRow("source route failed") << 3 << 5 << 11012;
        QTest::newRow("net unknown") << 3 << 6 << 11002;
        QTest::newRow("net prohibited") << 3 << 9 << 11002;
        QTest::newRow("net unreachable for TOS") << 3 << 11 << 11002;
        QTest::newRow("host unknown") << 3 << 7 << 11003;
        QTest::newRow("administratively prohibited") << 3 << 13 << 11003;
        QTest::newRow("ttl expired in transit") << 11 << 0 << 11013;
        QTest::newRow("ttl expired in reassembly") << 11 << 1 << 11014;
        QTest::newRow("parameter problem") << 12 << 0 << 11015;
        QTest::newRow("source quench") << 4 << 0 << 11016;
        QTest::newRow("redirect") << 5 << 0 << 11050;
    }

    void errorStatuses()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(int, status);
        QCOMPARE(platform::StatusOfIcmpError(static_cast<uint8_t>(type), static_cast<uint8_t>(code)), status);
    }
};

// Builds a QCoreApplication, with no GUI, to run the slots.
QTEST_GUILESS_MAIN(TestIcmpPackets)
#include "tst_icmppackets.moc"
