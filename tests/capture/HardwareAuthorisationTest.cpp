/*
 * Checks how access to camera and sound nodes is judged, using a temporary folder of plain files
 * in place of /dev. DeviceFolder creates the nodes with chosen modes, asUnprivilegedUser runs the
 * check without root's rights, and a Qt message handler collects the lines that the launch check
 * logs. The collected lines are shared between threads, so they are read and written under one
 * mutex.
 */
#include "capture/CaptureAuthorization.h"
#include "capture/HardwareAuthorisation.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sys/fsuid.h>
#include <thread>
#include <unistd.h>

namespace {

// Needed because in a root run the lines are logged from a helper thread and then read by the
// test's thread.
std::mutex authorisationLinesMutex;
QStringList authorisationLines;

// A plain function with global storage, since Qt takes a function pointer as its handler. Keeping
// just the lines that contain "request()" stops unrelated log output from upsetting the line
// counts.
void captureAuthorisationLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(authorisationLinesMutex);
    if (message.contains(QStringLiteral("request()")))
        authorisationLines.append(message);
}

// A device folder of stand-in nodes: "name:mode" entries, "snd/…" in the sound folder. A node this user may not
// open is owned by the "video" group where the test may give it one.
struct DeviceFolder {
    QTemporaryDir folder;
    explicit DeviceFolder(const QStringList& nodes)
    {
        // Open to every user, as /dev is.
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        // Made before the loop, because opening a file for writing does not create its parent
        // folder.
        QDir(folder.path()).mkpath(QStringLiteral("snd"));
        for (const QString& entry : nodes) {
            // An entry such as "snd/pcmC0D0c:0660" splits at the colon into the path below the
            // folder and the mode, which is read as octal.
            const QString path = folder.filePath(entry.section(':', 0, 0));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            const int mode = entry.section(':', 1).toInt(nullptr, 8);
            // Giving a file to another group freely takes root. expectedGroup answers "video" for
            // such a run, so group 44 must carry that name on the machine.
            if (geteuid() == 0) {
                EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 0, 44), 0);
            }
            // Set explicitly after creation, because the mode of a new file is cut down by the
            // umask while chmod is not.
            EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
    }
    QString path() const { return folder.path(); }
};

// Runs `work` as a user without rights over the nodes: root's own checks never fail, so a root run checks from a
// thread whose file-system user is "nobody".
void asUnprivilegedUser(const std::function<void()>& work)
{
    if (geteuid() != 0) {
        work();
        return;
    }
    // On Linux the file-system user belongs to a single thread, so the rest of the process keeps
    // root's rights. The join makes the call synchronous: references captured by the work stay
    // valid and its results can be read right after.
    std::thread([&] {
        ::setfsgid(65534);
        ::setfsuid(65534);
        work();
        ::setfsuid(0);
        ::setfsgid(0);
    }).join();
}

QString expectedGroup(const QString& node)
{
    return geteuid() == 0 ? QStringLiteral("video") : QFileInfo(node).group();
}

TEST(CaptureAuthorization, ANodeTheUserMayNotOpenIsReportedWithItsGroup)
{
    using Status = CaptureAuthorization::Status;
    using Kind = CaptureAuthorization::Kind;
    // One camera that opens is enough: video0 refused beside an open video1 still gives
    // authorized. For sound the capture node pcmC0D0c counts, while a refused playback or control
    // node does not. An empty folder is authorized for both kinds.
    const struct {
        QStringList nodes;
        Status video;
        Status audio;
    } cases[] = {
        { {}, Status::authorized, Status::authorized },
        { { "video0:0660" }, Status::denied, Status::authorized },
        { { "video0:0660", "video1:0666" }, Status::authorized, Status::authorized },
        { { "snd/pcmC0D0c:0660", "snd/pcmC0D0p:0666" }, Status::authorized, Status::denied },
        { { "snd/pcmC0D0p:0660", "snd/controlC0:0660" }, Status::authorized, Status::authorized },
    };
    for (const auto& entry : cases) {
        // Built outside the unprivileged call, since a root run needs its rights to change the
        // owner.
        DeviceFolder devices(entry.nodes);
        asUnprivilegedUser([&] {
            EXPECT_EQ(CaptureAuthorization::status(Kind::video, devices.path()), entry.video) << entry.nodes.join(' ').toStdString();
            EXPECT_EQ(CaptureAuthorization::status(Kind::audio, devices.path()), entry.audio) << entry.nodes.join(' ').toStdString();
        });
    }

    DeviceFolder refused({ "video0:0660" });
    std::optional<CaptureAuthorization::Refusal> refusal;
    QString message;
    asUnprivilegedUser([&] {
        refusal = CaptureAuthorization::refusal(Kind::video, refused.path());
        message = CaptureAuthorization::deniedMessage(refused.path());
    });
    // Asserted out here because a failed ASSERT leaves just the function it stands in, which
    // inside the lambda would let the test go on and read an empty refusal.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->node, QDir(refused.path()).filePath("video0"));
    EXPECT_EQ(refusal->group, expectedGroup(refusal->node));
    EXPECT_TRUE(message.contains(QStringLiteral("the \"%1\" group").arg(refusal->group))) << message.toStdString();
}

// The launch's check logs the cameras' status, and the microphones' only once the cameras may be used.
TEST(HardwareAuthorisation, TheLaunchCheckLogsEachStatusWithTheGroupToJoin)
{
    const QtMessageHandler previous = qInstallMessageHandler(captureAuthorisationLine);
    // Clears the lines, runs one check and returns a copy. The lock is released before the check,
    // since the handler takes the same mutex while logging.
    const auto logged = [](const QString& folder) {
        {
            std::lock_guard lock(authorisationLinesMutex);
            authorisationLines.clear();
        }
        asUnprivilegedUser([&] { HardwareAuthorisation(folder).request(); });
        std::lock_guard lock(authorisationLinesMutex);
        return authorisationLines;
    };

    // Both nodes are refused, yet two lines are expected, the camera status and the group to join,
    // because the microphones are not looked at after a refused camera.
    DeviceFolder cameraRefused({ "video0:0660", "snd/pcmC0D0c:0660" });
    const QStringList first = logged(cameraRefused.path());
    ASSERT_EQ(first.size(), 2) << first.join('\n').toStdString();
    EXPECT_TRUE(first[0].contains("Video Status: Denied"));
    EXPECT_TRUE(first[1].contains(QStringLiteral("video0 may not be opened by this user: join the group \"%1\"")
                                      .arg(expectedGroup(cameraRefused.folder.filePath("video0")))))
        << first[1].toStdString();

    // With the camera open the check goes on to sound, which makes three lines: video status,
    // audio status and the group advice.
    DeviceFolder microphoneRefused({ "video0:0666", "snd/pcmC1D0c:0660" });
    const QStringList second = logged(microphoneRefused.path());
    ASSERT_EQ(second.size(), 3) << second.join('\n').toStdString();
    EXPECT_TRUE(second[0].contains("Video Status: Authorized"));
    EXPECT_TRUE(second[1].contains("Audio Status: Denied"));
    EXPECT_TRUE(second[2].contains("pcmC1D0c may not be opened"));

    DeviceFolder none({});
    const QStringList third = logged(none.path());
    ASSERT_EQ(third.size(), 2);
    EXPECT_TRUE(third[0].contains("Video Status: Authorized"));
    EXPECT_TRUE(third[1].contains("Audio Status: Authorized"));
    qInstallMessageHandler(previous);
}

} // namespace
