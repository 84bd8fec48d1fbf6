/*
 * Runs two benchmarks on material it generates itself: a PDF manual with a known number of
 * matches, and a package served over loopback TLS. Each fixture is a function-local static, built
 * once before the timed loop and kept until the program ends. The search and the updater's
 * download run in a local event loop that their finishing signal ends, so the main thread goes on
 * handling events meanwhile. A wrong match count or a failed download aborts the program instead
 * of giving a figure. Both benchmarks hand reportGoal a ratio and its upper limit.
 */
#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMatchOverlay.h"
#include "bench/common/BenchmarkGoal.h"
#include "services/UpdateDownload.h"
#include "tests/cloud/FakeHeskService.h"
#include "tests/cloud/TestCertificates.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// Two goals of the help and the updater.
// 1. A search of a 300-page manual for a word with 1,000 matches, to its end and painted: the longest turn of the
//    main loop while it runs (a 1 ms timer on the main thread sees it) against the 50 ms a turn may take.
// 2. The update download from a loopback HTTPS server, hashed as it arrives, against `curl -o` of the same
//    package from the same server in the same run: at least 0.8 of curl's speed (time ratio at most 1.25).
namespace {

constexpr int helpSearchPages = 300;
constexpr int helpSearchMatches = 1000;

struct HelpSearchManual {
    HelpSearchManual()
    {
        path = folder.filePath(QStringLiteral("manual.pdf"));
        QPdfWriter writer(path);
        // At 96 dpi an A4 page without margins is about 794 by 1,123 units, so the last of the 40
        // lines, at 60 + 39 * 24 = 996, still fits on it.
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        painter.setFont(font);
        int placed = 0;
        for (int page = 0; page < helpSearchPages; ++page) {
            if (page > 0)
                writer.newPage();
            // 40 lines a page, the word on some of them, spread over the whole manual.
            for (int line = 0; line < 40; ++line) {
                const int index = page * 40 + line;
                // Integer division spreads the matches evenly: with 1,000 matches on 12,000 lines,
                // index 0 gives 0 >= 0 and places the first, indexes 1 to 11 still give 0 against
                // 1 placed, and index 12 gives 1 and places the second. So every 12th line
                // matches, the last at index 11,988.
                const bool match = placed < helpSearchMatches && index * helpSearchMatches / (helpSearchPages * 40) >= placed;
                QString text = QStringLiteral("Line %1 of the manual tells how a highlight is tagged and exported").arg(index);
                if (match) {
                    // The searched word stands only here and once per line, so the number of
                    // matches equals `placed`.
                    text += QStringLiteral(" when the offside flag is raised");
                    ++placed;
                }
                painter.drawText(QPointF(60, 60 + line * 24), text);
            }
        }
        painter.end();
    }
    QTemporaryDir folder;
    QString path;
};

void BM_HelpSearchLongestTurn(benchmark::State& state)
{
    static const HelpSearchManual manual;
    // Declared before the view, which gets its address, so that it is destroyed after the view.
    QPdfDocument document;
    if (document.load(manual.path) != QPdfDocument::Error::None)
        std::abort();
    HelpMainViewController view;
    view.resize(1000, 720);
    view.loadManual(&document);
    view.show();
    double longest = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double turn = 0;
        QTimer tick;
        tick.setInterval(1);
        // The first tick only starts the clock; each later one measures the gap since the tick
        // before. A turn that blocks the main loop delays the tick and shows up as a long gap.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                turn = std::max(turn, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        QEventLoop loop;
        // With the loop as context, the connection goes when the iteration's loop is destroyed;
        // otherwise handlers would pile up on the view, which outlives it.
        QObject::connect(&view, &HelpMainViewController::findEnded, &loop, [&] {
            // The painting of all matches in the same turn as the end of the search.
            view.matchOverlay()->repaint();
            // Quitting through a zero timer gives the loop one more turn, in which the overdue
            // tick can record the repaint.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        tick.start();
        view.search(QStringLiteral("offside"));
        loop.exec();
        longest = std::max(longest, turn);
        found = view.instances().size();
    }
    if (found != std::size_t(helpSearchMatches))
        std::abort();
    state.counters["longest_turn_ms"] = longest;
    reportGoal(state, "Help search of a 300-page manual with 1,000 matches, painted: longest main-loop turn",
        "50 ms", longest / 50.0, 1.0);
}
BENCHMARK(BM_HelpSearchLongestTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr qint64 updatePackageBytes = 256LL * 1024 * 1024;

struct UpdateServerForBench {
    UpdateServerForBench()
        : identity(TestCertificates::make({ QStringLiteral("127.0.0.1") }))
    {
        package = folder.filePath(QStringLiteral("package.deb"));
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray block(1024 * 1024, '\0');
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // 256 blocks of 1 MiB make exactly updatePackageBytes. The hash takes the same blocks as
        // the file, so size and digest match what updateDownloadMs() passes on.
        for (qint64 written = 0; written < updatePackageBytes; written += block.size()) {
            for (int index = 0; index < block.size(); index += 4096)
                block[index] = char(written / 4096 + index);
            file.write(block);
            hash.addData(block);
        }
        sha256 = QString::fromLatin1(hash.result().toHex());
        authority = folder.filePath(QStringLiteral("authority.pem"));
        QFile pem(authority);
        pem.open(QIODevice::WriteOnly);
        pem.write(identity.authorityPem);
        pem.close();
        // The authority is needed twice: curl reads it from the PEM file, while connections in
        // this process that use Qt's default TLS configuration find it there.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromData(identity.authorityPem));
        QSslConfiguration::setDefaultConfiguration(tls);
        server = std::make_unique<FakeHeskService>(
            [this](const FakeHeskService::Request&) {
                FakeHeskService::Response answer;
                answer.contentType = "application/vnd.debian.binary-package";
                answer.file = package;
                return answer;
            },
            &identity);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/package.deb").arg(server->port()); }

    QTemporaryDir folder;
    TestCertificates identity;
    QString package;
    QString sha256;
    QString authority;
    // Declared last, so destroyed first: the server holds a pointer to `identity`, and its handler
    // reads `package` through `this`.
    std::unique_ptr<FakeHeskService> server;
};

// The time includes starting the curl process, but not removing the file. waitForFinished() does
// not run this thread's event loop, so the server must be able to answer without it.
double curlDownloadMs(const UpdateServerForBench& server)
{
    const QString out = server.folder.filePath(QStringLiteral("curl.deb"));
    const auto start = std::chrono::steady_clock::now();
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("--cacert"), server.authority, QStringLiteral("-o"), out, server.url() });
    if (!curl.waitForFinished(120'000) || curl.exitCode() != 0)
        std::abort();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    QFile::remove(out);
    return ms;
}

double updateDownloadMs(const UpdateServerForBench& server)
{
    const QString out = server.folder.filePath(QStringLiteral("update.deb"));
    UpdateDownload download;
    QEventLoop loop;
    // Starts as failed, so that only a reported `downloaded` passes the check below.
    UpdateDownload::Outcome outcome = UpdateDownload::Outcome::failed;
    QObject::connect(&download, &UpdateDownload::finished, &loop, [&](const UpdateDownload::Result& result) {
        outcome = result.outcome;
        loop.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    if (!download.start(QUrl(server.url()), server.sha256, updatePackageBytes, out))
        std::abort();
    loop.exec();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (outcome != UpdateDownload::Outcome::downloaded)
        std::abort();
    QFile::remove(out);
    return ms;
}

// Both in one run, alternating, so that the ratio compares like with like.
void BM_UpdateDownloadVersusCurl(benchmark::State& state)
{
    static const UpdateServerForBench server;
    double curlMs = 0;
    double oursMs = 0;
    for (auto _ : state) {
        if (state.iterations() % 2 == 0) {
            curlMs += curlDownloadMs(server);
            oursMs += updateDownloadMs(server);
        } else {
            oursMs += updateDownloadMs(server);
            curlMs += curlDownloadMs(server);
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["curl_ms"] = curlMs / iterations;
    state.counters["download_ms"] = oursMs / iterations;
    reportGoal(state, "Update download of 256 MiB from a loopback HTTPS server, hashed", "curl -o", oursMs / curlMs,
        1.25);
}
// Real time, because the CPU time of this thread would miss the curl process and the waits for the
// network.
BENCHMARK(BM_UpdateDownloadVersusCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace
