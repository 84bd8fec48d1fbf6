/*
 * Hands an address to xdg-open in a child process and reports the outcome through a callback. The
 * process has no parent; whichever handler sees its end, finished or failed to start, releases it
 * and gives the answer.
 */
#include "services/WebBrowser.h"

#include "services/Logging.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

void WebBrowser::open(const QUrl& address, std::function<void(bool opened)> finished)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        logSystem(QStringLiteral("WebBrowser"), QStringLiteral("no xdg-open on the search path"));
        // Here the answer comes before open() returns; the other answers come from the process's
        // signals.
        finished(false);
        return;
    }
    auto* process = new QProcess;
    // Its complaints ("no method available") are the user's to read, as with any desktop program.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Both handlers share this one function object. It is emptied before it is called, so a second
    // answer finds nothing to run.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(finished));
    const auto once = [answer](bool opened) {
        if (*answer)
            std::exchange(*answer, {})(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [process, once](int code, QProcess::ExitStatus status) {
        const bool opened = status == QProcess::NormalExit && code == 0;
        if (!opened)
            logSystem(QStringLiteral("WebBrowser"), QStringLiteral("xdg-open ended with %1").arg(code));
        process->deleteLater();
        once(opened);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, once](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which answers for them; a
        // failed start is not.
        if (error != QProcess::FailedToStart)
            return;
        logSystem(QStringLiteral("WebBrowser"), QStringLiteral("xdg-open could not start"));
        process->deleteLater();
        once(false);
    });
    process->start(opener, { address.toString(QUrl::FullyEncoded) });
}
