// A style plugin such as any local user could write, which the environment
// has the window load: QT_PLUGIN_PATH names its folder and
// QT_STYLE_OVERRIDE=quorvelprobe picks it. It tries what no plugin may do,
// open a raw ICMP socket, and records in the file QUORVEL_STYLE_PROBE names
// what came of that, the process's effective capabilities, and the body
// cells of the window's table whenever they change, one row a line with
// its cells tab-separated.
#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QSaveFile>
#include <QStylePlugin>
#include <QTableView>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RecordIntervalMs = 50;

QByteArray RawSocketAttempt()
{
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return strerrorname_np(errno);
    close(fd);
    return "opened";
}

QByteArray EffectiveCapabilities()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "unknown";
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return line.mid(7).trimmed();
    return "unknown";
}

QByteArray TableCells()
{
    QByteArray cells;
    for (QWidget *widget : QApplication::allWidgets()) {
        const auto *table = qobject_cast<QTableView *>(widget);
        if (!table || !table->model())
            continue;
        const QAbstractItemModel &model = *table->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < model.columnCount(); ++column)
                texts << model.data(model.index(row, column)).toString();
            cells += "row\t" + texts.join('\t').toUtf8() + '\n';
        }
    }
    return cells;
}

// Writes the record anew, whole, each time it changes.
class Recorder : public QObject {
public:
    Recorder(const QString &path, QObject *parent) : QObject(parent), Path(path)
    {
        Head = "socket " + RawSocketAttempt() + "\nCapEff " + EffectiveCapabilities() + '\n';
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Recorder::Record);
        timer->start(RecordIntervalMs);
        Record();
    }

private:
    void Record()
    {
        const QByteArray text = Head + TableCells();
        if (text == Written)
            return;
        QSaveFile file(Path);
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
            Written = text;
    }

    QString Path;
    QByteArray Head;
    QByteArray Written;
};

} // namespace

class StyleProbePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "styleprobe.json")

public:
    QStyle *create(const QString &key) override
    {
        if (key.compare(QStringLiteral("quorvelprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        static const bool recording = [] {
            const QString path = qEnvironmentVariable("QUORVEL_STYLE_PROBE");
            if (!path.isEmpty())
                new Recorder(path, qApp);
            return !path.isEmpty();
        }();
        Q_UNUSED(recording);
        return new QProxyStyle(QStringLiteral("Fusion"));
    }
};

#include "StyleProbe.moc"
