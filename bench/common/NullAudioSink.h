#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <memory>

// Playback benchmarks hear the sound as a user does even on a machine without a sound card: where no sound
// server runs, a private PulseAudio daemon with a null sink takes the player's samples at a device's real
// pace, so the sound is decoded, mixed and paced as on a desktop. Call it before the first player is made:
// Qt connects to the sound server once. False when there is neither a server nor the pulseaudio program.
struct NullAudioSinkDaemon {
    QTemporaryDir folder;
    QProcess process;
    ~NullAudioSinkDaemon()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    static std::unique_ptr<NullAudioSinkDaemon>& running()
    {
        static std::unique_ptr<NullAudioSinkDaemon> daemon;
        return daemon;
    }
    // Ends with the application, while its event dispatcher still exists.
    static void stop() { running().reset(); }
};

// Starts a PulseAudio daemon of our own with the null sink "benchmark" (its monitor source is
// "benchmark.monitor") and points PULSE_SERVER at it, whether or not another sound server runs: capture tests need
// a sink and monitor they know. False without the pulseaudio program or when it does not start.
inline bool startPrivateNullAudioSink()
{
    static bool available = [] {
        auto& daemon = NullAudioSinkDaemon::running();
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            std::fprintf(stderr, "no pulseaudio program: the sound is not played\n");
            return false;
        }
        daemon = std::make_unique<NullAudioSinkDaemon>();
        qAddPostRoutine(&NullAudioSinkDaemon::stop);
        const QString socket = daemon->folder.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), daemon->folder.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), daemon->folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), daemon->folder.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        daemon->process.setProcessEnvironment(environment);
        daemon->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A program stopped from outside takes its daemon with it.
        daemon->process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon->process.start(program,
            { "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
                "--log-level=error",
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket),
                "--load=module-null-sink sink_name=benchmark" });
        for (int wait = 0; wait < 100 && !QFileInfo::exists(socket); ++wait)
            QThread::msleep(50);
        if (!QFileInfo::exists(socket)) {
            std::fprintf(stderr, "the null sound sink did not start: the sound is not played\n");
            daemon.reset();
            return false;
        }
        qputenv("PULSE_SERVER", QStringLiteral("unix:%1").arg(socket).toUtf8());
        return true;
    }();
    return available;
}

inline bool startNullAudioSink()
{
    static bool available = [] {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")
            || (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("pulse/native")))))
            return true;
        return startPrivateNullAudioSink();
    }();
    return available;
}
