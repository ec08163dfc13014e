/*
 * Decides whether a save must first copy the control file, by comparing SHA-256 digests of its
 * bytes. Read records the digest of the text only when nothing was left out. Save hashes the new
 * text and the current file through one TFileReplacement, copies the old content when a copy is
 * due, then writes and commits. A kept copy's path waits in KeptCopy until TakeKeptCopy hands it
 * out once.
 */
#include "settings/ControlFileKeeper.h"

#include "platform/files/FileReplacement.h"

#include <QCryptographicHash>
#include <QDir>
#include <utility>

namespace {

QByteArray DigestOf(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256);
}

QByteArray DigestOfOld(const platform::TFileReplacement &file)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    file.ReadOld([&digest](std::string_view piece) {
        digest.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    });
    return digest.result();
}

void CopyOld(const platform::TFileReplacement &file)
{
    platform::TFileReplacement copy(ControlFileCopy);
    file.CopyOldTo(copy);
    copy.Commit();
}

} // namespace

void TControlFileKeeper::Read(TControlFileTarget &target, TMonitorSettings &settings, int hostLimit)
{
    // Cleared first, so a read that throws or leaves anything out leaves no digest, and the next
    // save copies any differing content.
    Replaceable.reset();
    const TControlFileRead read = ReadControlFile(target, settings, hostLimit);
    if (read.LeftOut == 0)
        Replaceable = DigestOf(read.Text);
}

void TControlFileKeeper::Save(const platform::TStringList &lines)
{
    // The control file stays locked from the comparison to its replacement.
    platform::TFileReplacement file(ControlFile);
    const std::string text = lines.Text();
    const QByteArray written = DigestOf(text);
    const QByteArray found = DigestOfOld(file);
    // A copy is due only when the file is non-empty, differs from the new text and is not content
    // this run read whole, wrote or copied.
    if (found != DigestOf({}) && found != written && found != Replaceable) {
        CopyOld(file);
        // If the write below then fails, a retry finds this content already kept and copies
        // nothing.
        Replaceable = found;
        KeptCopy = QDir::current().absoluteFilePath(QString::fromUtf8(ControlFileCopy));
    }
    file.WriteBuffer(text.data(), text.size());
    file.Commit();
    // Reached only after the commit succeeds.
    Replaceable = written;
}

std::optional<QString> TControlFileKeeper::TakeKeptCopy() { return std::exchange(KeptCopy, std::nullopt); }

QString ControlFileFullPath() { return QDir::current().absoluteFilePath(QString::fromUtf8(ControlFile)); }

QString KeptControlFileMessage(const QString &copyPath)
{
    return QStringLiteral("コントロールファイル %1 には読み込んでいない内容があったため、上書きする前の内容を %2 "
                          "に残しました。")
        .arg(QString::fromUtf8(ControlFile), copyPath);
}
