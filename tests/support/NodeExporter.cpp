/*
 * Runs the node exporter on a loopback port chosen by the kernel and learns that port from the
 * exporter's log on standard error. The metrics are then fetched over a blocking TCP socket with a
 * hand-written HTTP/1.0 request. FetchMetrics connects to the Port that Start records, so Start
 * comes first. Both methods take their timeouts in milliseconds.
 */
#include "tests/support/NodeExporter.h"

#include "platform/files/Descriptor.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

QString Failed(const QString &what) { return what + ": " + QString::fromLocal8Bit(std::strerror(errno)); }

// Waits until the socket has something to read or the deadline passes.
bool Readable(int fd, const QDeadlineTimer &deadline)
{
    // The timeout handed to poll is the time left on the deadline, so a retry after EINTR waits
    // only for what remains; once the deadline has expired, remainingTime is 0 and poll merely
    // checks.
    pollfd ready{fd, POLLIN, 0};
    int found = 0;
    while ((found = poll(&ready, 1, static_cast<int>(deadline.remainingTime()))) < 0 && errno == EINTR) {
    }
    return found > 0;
}

} // namespace

QString NodeExporter::Program() { return QStandardPaths::findExecutable(QStringLiteral("prometheus-node-exporter")); }

QString NodeExporter::Start(const QString &textfileDirectory, int timeoutMs)
{
    const QString program = Program();
    if (program.isEmpty())
        return QStringLiteral("prometheus-node-exporter is not installed");
    // Port 0: the kernel's free port, which the exporter then logs.
    const QString failure = Process.Start(
        {program, QStringLiteral("--web.listen-address=127.0.0.1:0"), QStringLiteral("--web.disable-exporter-metrics"),
         QStringLiteral("--collector.disable-defaults"), QStringLiteral("--collector.textfile"),
         QStringLiteral("--collector.textfile.directory=") + textfileDirectory},
        textfileDirectory, QProcessEnvironment::systemEnvironment());
    if (!failure.isEmpty())
        return failure;
    static const QRegularExpression listening(QStringLiteral("msg=\"Listening on\" address=127\\.0\\.0\\.1:(\\d+)"));
    const bool listens = QTest::qWaitFor(
        [this] {
            // Each round re-reads the whole err file, because the line may have been written at
            // any point since the start.
            const auto match = listening.match(QString::fromUtf8(Process.Err()));
            // toUShort gives 0 for digits beyond 65535, and that reads as not listening.
            if (match.hasMatch())
                Port = match.captured(1).toUShort();
            // Stops as soon as a port is known, or once the process has ended, which WaitForEnd(0)
            // checks without waiting.
            return Port != 0 || Process.WaitForEnd(0);
        },
        timeoutMs);
    // An exporter that ended before logging a port leaves Port at 0, so the failure shows how it
    // ended and what it wrote to standard error.
    if (!listens || Port == 0)
        return QStringLiteral("the node exporter does not listen: ") + Process.Account();
    return {};
}

QString NodeExporter::FetchMetrics(QByteArray &body, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    const platform::TDescriptor connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.Valid())
        return Failed(QStringLiteral("socket"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connect and send block and are not bounded by the deadline; only the reads below are.
    if (connect(connection.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return Failed(QStringLiteral("connect"));
    // HTTP/1.0: the whole body, not chunked, and the end of the connection
    // ends it.
    const QByteArray request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (send(connection.Get(), request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) !=
        request.size())
        return Failed(QStringLiteral("send"));
    QByteArray response;
    // Reads until the server closes the connection, which under HTTP/1.0 marks the end of the
    // body; every wait draws on the one deadline.
    for (;;) {
        if (!Readable(connection.Get(), deadline))
            return QStringLiteral("no whole answer in time");
        char chunk[65536];
        const ssize_t got = recv(connection.Get(), chunk, sizeof chunk, 0);
        if (got == 0)
            break;
        // EINTR goes round again, and any other error fails.
        if (got < 0 && errno != EINTR)
            return Failed(QStringLiteral("recv"));
        if (got > 0)
            response.append(chunk, got);
    }
    const qsizetype headerEnd = response.indexOf("\r\n\r\n");
    // The status code sits at bytes 8 to 12, since "HTTP/1.x" takes eight bytes: "HTTP/1.0 200 OK"
    // gives mid(8, 5) = " 200 ". Any other answer is shown up to its first 1000 bytes.
    if (!response.startsWith("HTTP/1.") || response.mid(8, 5) != " 200 " || headerEnd < 0)
        return QStringLiteral("the node exporter answered:\n") + QString::fromUtf8(response.left(1000));
    // The body begins after the four bytes of the blank line.
    body = response.mid(headerEnd + 4);
    return {};
}
