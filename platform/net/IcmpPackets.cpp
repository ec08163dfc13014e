/*
 * Builds ICMP echo requests and parses echo replies from raw bytes, checking each length before it
 * reads. BuildEchoRequest lays out the 8-byte header and the data, then fills in the internet
 * checksum from Checksum. ReadDatagramReply and ReadRawReply find where the ICMP message starts
 * (offset 0, or after the IPv4 header). They hand that offset to ReadReplyAt, which accepts only
 * type 0 code 0 and records where the data lies.
 */
#include "platform/net/IcmpPackets.h"

#include <cstring>

namespace platform::icmp {

namespace {

constexpr uint8_t EchoReplyType = 0;
constexpr uint8_t EchoRequestType = 8;
constexpr size_t MinIpHeaderSize = 20;

uint16_t ReadBigEndian16(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

std::optional<EchoReply> ReadReplyAt(const uint8_t *bytes, size_t size, size_t offset)
{
    const auto header = ReadEchoHeader(bytes + offset, size - offset);
    if (!header || header->Type != EchoReplyType || header->Code != 0)
        return std::nullopt;
    EchoReply reply;
    reply.Header = *header;
    // ReadEchoHeader has already made sure size - offset is at least EchoHeaderSize, so DataSize
    // here cannot underflow.
    reply.DataOffset = offset + EchoHeaderSize;
    reply.DataSize = size - reply.DataOffset;
    return reply;
}

} // namespace

uint16_t Checksum(const uint8_t *bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += ReadBigEndian16(bytes + i);
    // An odd last byte counts as the high byte of a word padded with zero.
    if (size % 2)
        sum += static_cast<uint32_t>(bytes[size - 1]) << 8;
    // Carries fold back into the low 16 bits: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF, whose
    // complement is 0. Summed over a packet with its checksum in place, an intact packet yields 0.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint16_t sequence, const uint8_t *data, size_t size)
{
    std::vector<uint8_t> packet(EchoHeaderSize + size);
    packet[0] = EchoRequestType;
    packet[4] = static_cast<uint8_t>(identifier >> 8);
    packet[5] = static_cast<uint8_t>(identifier);
    packet[6] = static_cast<uint8_t>(sequence >> 8);
    packet[7] = static_cast<uint8_t>(sequence);
    if (size)
        std::memcpy(packet.data() + EchoHeaderSize, data, size);
    // Bytes 2 and 3 are still zero from the vector's construction, as they must be while the
    // checksum is computed.
    const uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum);
    return packet;
}

std::optional<EchoHeader> ReadEchoHeader(const uint8_t *bytes, size_t size)
{
    if (!bytes || size < EchoHeaderSize)
        return std::nullopt;
    return EchoHeader{bytes[0], bytes[1], ReadBigEndian16(bytes + 4), ReadBigEndian16(bytes + 6)};
}

std::optional<EchoReply> ReadDatagramReply(const uint8_t *bytes, size_t size)
{
    if (!bytes)
        return std::nullopt;
    return ReadReplyAt(bytes, size, 0);
}

std::optional<EchoReply> ReadRawReply(const uint8_t *bytes, size_t size)
{
    if (!bytes || size < MinIpHeaderSize || bytes[0] >> 4 != 4)
        return std::nullopt;
    // The header length is the low nibble, counted in 32-bit words: 0x45 gives 20 bytes.
    const size_t headerSize = static_cast<size_t>(bytes[0] & 0x0F) * 4;
    if (headerSize < MinIpHeaderSize || size < headerSize + EchoHeaderSize)
        return std::nullopt;
    // A raw socket gets its copy before the kernel's ICMP layer checks the
    // checksum, so a corrupt or forged reply reaches us unchecked.
    if (Checksum(bytes + headerSize, size - headerSize) != 0)
        return std::nullopt;
    auto reply = ReadReplyAt(bytes, size, headerSize);
    if (reply)
        reply->Ttl = bytes[8];
    return reply;
}

} // namespace platform::icmp
