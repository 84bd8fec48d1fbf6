/*
 * Finds out whether the user may use cameras or microphones by opening the device nodes
 * themselves. refusal does the work: it lists the nodes of a kind, tries each in name order and
 * keeps the first one that fails for lack of permission. status and videoStatus reduce that answer
 * to denied or authorized, and deniedMessage turns it into advice naming the group to join.
 * Nothing is cached, so each call probes the nodes again.
 */
#include "capture/CaptureAuthorization.h"

#include "platform/Localized.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The capture nodes of a kind: the V4L2 nodes, and ALSA's capture devices ("c" ends a capture PCM).
QStringList nodesOf(CaptureAuthorization::Kind kind, const QString& deviceFolder)
{
    const bool video = kind == CaptureAuthorization::Kind::video;
    const QDir folder(video ? deviceFolder : QDir(deviceFolder).filePath(QStringLiteral("snd")));
    // QDir::System is needed because Qt counts device nodes as system files; QDir::Files alone
    // would leave them out.
    const QStringList names = folder.entryList(
        { video ? QStringLiteral("video*") : QStringLiteral("pcmC*D*c") }, QDir::System | QDir::Files, QDir::Name);
    QStringList nodes;
    for (const QString& name : names)
        nodes.append(folder.filePath(name));
    return nodes;
}

QString groupOf(const QByteArray& path)
{
    struct stat info { };
    if (::stat(path.constData(), &info) != 0)
        return {};
    // getgrgid_r puts the name's characters in the local buffer, so the name is copied into a
    // QString before returning. A group that cannot be looked up is given by its number, such as
    // "44".
    struct group entry { };
    struct group* found = nullptr;
    char buffer[1024];
    if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof(buffer), &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(info.st_gid);
}

} // namespace

std::optional<CaptureAuthorization::Refusal> CaptureAuthorization::refusal(Kind kind, const QString& deviceFolder)
{
    std::optional<Refusal> first;
    for (const QString& node : nodesOf(kind, deviceFolder)) {
        const QByteArray path = QFile::encodeName(node);
        // O_NONBLOCK keeps the probe from waiting on a device, and O_CLOEXEC keeps the descriptor
        // out of programs started meanwhile.
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            // One node that opens is enough, even after others have refused.
            return std::nullopt;
        }
        // errno is tested before groupOf runs, whose own system calls may change it. Errors other
        // than EACCES are passed over, and with no nodes at all the result stays empty.
        if (errno == EACCES && !first)
            first = Refusal { node, groupOf(path) };
    }
    return first;
}

CaptureAuthorization::Status CaptureAuthorization::status(Kind kind, const QString& deviceFolder)
{
    return refusal(kind, deviceFolder) ? Status::denied : Status::authorized;
}

CaptureAuthorization::Status CaptureAuthorization::videoStatus(const QString& deviceFolder)
{
    return status(Kind::video, deviceFolder);
}

QString CaptureAuthorization::deniedMessage(const QString& deviceFolder)
{
    const auto refused = refusal(Kind::video, deviceFolder);
    // The fallback covers both no refusal and a node whose owner could not be read.
    const QString group = refused && !refused->group.isEmpty() ? refused->group : QStringLiteral("video");
    return localized("We have no permission to use your camera(s). Please ask your administrator to add your user to "
                     "the \"%@\" group (sudo usermod -aG %@ $USER), then log out and in again.",
        "Capture warning when the user may not open the video devices", group, group);
}
