/*
 * Writes a short text report when a fatal signal ends the process, and at a later launch offers
 * the reports made since the last recorded start to a form. installFatalSignalHandler() prepares
 * static buffers beforehand, because the signal handler must not allocate. registerLaunch()
 * searches the same folder, so both rely on crashFolder() giving the same path in each run.
 * installForm() has to come before registerLaunch(), or found reports have nobody to show them.
 */
#include "services/CrashHandler.h"

#include "platform/PrivateFiles.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/QorlLogging.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace {

CrashHandler::Form& crashReportForm()
{
    static CrashHandler::Form form;
    return form;
}

// Filled before the handler is installed and only read by it.
char crashFolderBytes[4096];
char crashVersionBytes[256];
alignas(16) char crashAlternateStack[64 * 1024];

// SIGABRT also covers abort() and thus uncaught C++ exceptions.
constexpr std::array<int, 5> crashFatalSignals { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

const char* crashSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Async-signal-safe text building: no allocation, no locale, no stdio.
struct CrashText {
    // The caller owns the buffer. The length excludes the terminator and stays below the capacity,
    // so text that does not fit is cut.
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;

    void append(const char* text)
    {
        while (*text && length + 1 < capacity)
            buffer[length++] = *text++;
        buffer[length] = '\0';
    }
    void appendNumber(unsigned long long value)
    {
        char digits[24];
        int count = 0;
        // Digits come out lowest first and are then copied in reverse: 407 is collected as 7, 0,
        // 4. The do loop runs once even for 0, and 24 places hold the 20 digits of the largest
        // 64-bit value.
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value && count < int(sizeof digits));
        while (count > 0 && length + 1 < capacity)
            buffer[length++] = digits[--count];
        buffer[length] = '\0';
    }
};

void crashWriteAll(int fd, const char* text, std::size_t length)
{
    // write() may accept only part of the text: of 100 bytes it may take 60, and the next pass
    // sends the other 40. On an error the report is left short.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

void crashSignalHandler(int signal)
{
    // The folder takes at most 4095 bytes. The rest needs at most 57 (10 + 20 + 1 + 20 + 6) plus
    // the terminator, so 64 extra are enough.
    char path[sizeof crashFolderBytes + 64];
    CrashText name { path, sizeof path };
    name.append(crashFolderBytes);
    name.append("/Quorlane-");
    name.appendNumber((unsigned long long)getpid());
    name.append("-");
    name.appendNumber((unsigned long long)time(nullptr));
    name.append(".crash");
    // O_EXCL refuses an existing name, so no earlier report is overwritten, and 0600 keeps the
    // file to its owner. If opening fails, the signal is still raised again.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char header[512];
        CrashText text { header, sizeof header };
        text.append("Signal: ");
        text.appendNumber((unsigned long long)signal);
        text.append(" (");
        text.append(crashSignalName(signal));
        text.append(")\nVersion: ");
        text.append(crashVersionBytes);
        text.append("\nBacktrace:\n");
        crashWriteAll(fd, header, text.length);
        // The header is already in the file at this point, so it remains even if walking a damaged
        // stack fails.
        void* frames[64];
        const int count = backtrace(frames, int(std::size(frames)));
        // Writes straight to the descriptor, whereas backtrace_symbols() would allocate its
        // result.
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The handler was reset on entry (SA_RESETHAND): the signal now ends the process as it would have.
    ::raise(signal);
}

bool crashIsRegularFile(const QFileInfo& info)
{
    // isFile() follows links, so a link to a file needs the second test.
    return info.isFile() && !info.isSymLink();
}

} // namespace

void CrashHandler::installForm(Form form)
{
    crashReportForm() = std::move(form);
}

QString CrashHandler::crashFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: only an absolute path counts.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("Quorlane/Crashes"));
}

void CrashHandler::installFatalSignalHandler(const QString& version)
{
    const QString folder = crashFolder();
    PrivateFiles::makeFolder(folder);
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray versionBytes = version.toUtf8();
    // Equality is refused too, since the terminator needs a byte. No handler is installed then.
    if (std::size_t(folderBytes.size()) >= sizeof crashFolderBytes)
        return;
    std::memcpy(crashFolderBytes, folderBytes.constData(), std::size_t(folderBytes.size()) + 1);
    // The static buffer starts as zeros and its last byte is never written, so a version cut at
    // 255 bytes still ends properly.
    std::strncpy(crashVersionBytes, versionBytes.constData(), sizeof crashVersionBytes - 1);
    // backtrace() loads its unwinder on first use, which is not safe inside a handler: load it now.
    void* frame[1];
    backtrace(frame, 1);
    // A stack overflow leaves no stack for the handler: it runs on a stack of its own.
    stack_t alternate {};
    alternate.ss_sp = crashAlternateStack;
    alternate.ss_size = sizeof crashAlternateStack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action { };
    action.sa_handler = crashSignalHandler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry. The signal stays blocked while the
    // handler runs, so the one raised at its end takes effect on return.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : crashFatalSignals)
        sigaction(signal, &action, nullptr);
}

void CrashHandler::registerLaunch()
{
    const QDateTime now = QDateTime::currentDateTime();
    logSystem(QStringLiteral("Qorl Launched!"), QStringLiteral("register()"));
    logInternal(QStringLiteral("Qorl Launched!"), QStringLiteral("register()"));
    const QVariant enabled
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::General::sendCrashReports), false);
    // The setting must be a real boolean; the text "true" does not count. Leaving here touches
    // neither the marker nor the stored log.
    if (enabled.typeId() != QMetaType::Bool || !enabled.toBool())
        return;
    const QString markerKey = QString::fromLatin1(PreferenceIdentifier::General::lastStartDateV2);
    const QVariant marker = Preferences::get(markerKey, QVariant());
    bool formShown = false;
    // Without a marker, as on a first launch, there is no period to search.
    if (marker.typeId() == QMetaType::QDateTime && marker.toDateTime().isValid()) {
        QStringList found;
        collectReports(crashFolder(), crashReportExtensions, marker.toDateTime(), found);
        if (!found.isEmpty() && crashReportForm())
            formShown = crashReportForm()(Reports { found, marker.toDateTime(), now });
    }
    // The form purges once it has the logs it sends.
    if (!formShown)
        QorlLogging::purge(now);
    // Set only after the search, which would otherwise look for reports newer than this very
    // launch.
    Preferences::set(markerKey, now);
}

void CrashHandler::collectReports(
    const QString& folder, const QStringList& extensions, const QDateTime& since, QStringList& list)
{
    // Matches are appended to the list in directory order, unsorted, and whatever the list already
    // holds is kept.
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        // suffix() is the part after the last dot, so the extensions are given without one:
        // "crash" for the handler's own files.
        if (!crashIsRegularFile(info) || !info.fileName().contains(QLatin1String(productWord))
            || !extensions.contains(info.suffix()))
            continue;
        // File systems without birth times give the last change, which a crash file never has after its writing.
        QDateTime made = info.birthTime();
        if (!made.isValid())
            made = info.lastModified();
        // A file made exactly at the start time still counts.
        if (!made.isValid() || made < since)
            continue;
        list.append(info.filePath());
    }
}
