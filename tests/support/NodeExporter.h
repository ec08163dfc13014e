#pragma once

#include "tests/support/ProgramProcess.h"

#include <QByteArray>
#include <QString>

// Debian's prometheus-node-exporter, run by a test on 127.0.0.1 at a port
// the kernel picks, with its textfile collector alone, reading one
// directory; dropping it kills it. Every method that can fail returns what
// failed, or empty text.
class NodeExporter {
public:
    // The program's path, or empty text where it is not installed.
    static QString Program();

    // Starts it and waits until it listens.
    QString Start(const QString &textfileDirectory, int timeoutMs);
    // The body of GET /metrics, asked over a plain socket.
    QString FetchMetrics(QByteArray &body, int timeoutMs) const;

private:
    ProgramProcess Process;
    quint16 Port = 0;
};
