// The Debian package of this build: `cpack -G DEB` (install, strip, dependencies, archive) against `dpkg-deb
// --build` of the same staged tree with the same compressor, alternating A B B A in one run. Run it from a
// Release build, whose package is the one users get.
#include "bench/common/BenchmarkGoal.h"
#include "bench/common/BenchmarkReport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


namespace {

// Wall seconds of the command, negative when it failed.
double timed(const QString& program, const QStringList& arguments)
{
    // The clock starts before the process does, so launching the program counts towards its time.
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Ten minutes at most. A program that cannot start also ends here, because waitForFinished
    // then returns false; the exit status and code mean something only once it has finished.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    process.readAllStandardOutput();
    return millisecondsSince(start) / 1000;
}

bool copyTree(const QString& from, const QString& to)
{
    // Lists files only, hidden ones included; directories come into being below from each file's
    // path, so an empty one is not carried over.
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // The rest of the path keeps its leading slash: from "/s/usr", the file "/s/usr/bin/x"
        // gives "/bin/x", appended to the target root.
        const QString target = to + source.mid(from.size());
        // QFile::copy neither creates directories nor overwrites, hence the mkpath first and a
        // target tree that starts empty.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

void BM_CpackAgainstDpkgDeb(benchmark::State& state)
{
    QTemporaryDir scratch;
    const QString config = QDir(QStringLiteral(QUORLANE_BUILD_TREE)).filePath(QStringLiteral("CPackConfig.cmake"));
    const QString packages = scratch.filePath(QStringLiteral("cpack"));
    const auto cpack = [&] {
        return timed(QStringLiteral("cpack"),
            { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), config, QStringLiteral("-B"),
                packages });
    };
    // The tree cpack staged, with its control files, is what dpkg-deb builds.
    if (cpack() < 0) {
        state.SkipWithError("cpack failed");
        return;
    }
    const QString staged = QDir(packages).filePath(QStringLiteral("_CPack_Packages/Linux/DEB"));
    const QStringList names = QDir(staged).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString tree = scratch.filePath(QStringLiteral("tree"));
    // The count is tested first, since first() needs a non-empty list. DEBIAN must exist before
    // the control files are copied into it.
    if (names.size() != 1 || !copyTree(QDir(staged).filePath(names.first() + QStringLiteral("/usr")), tree + "/usr")
        || !QDir().mkpath(tree + QStringLiteral("/DEBIAN"))
        || !QFile::copy(QDir(staged).filePath(names.first() + QStringLiteral("/control")), tree + "/DEBIAN/control")
        || !QFile::copy(QDir(staged).filePath(names.first() + QStringLiteral("/md5sums")), tree + "/DEBIAN/md5sums")) {
        state.SkipWithError("the staged tree was not found");
        return;
    }
    const auto dpkgDeb = [&] {
        return timed(QStringLiteral("dpkg-deb"),
            { QStringLiteral("--root-owner-group"), QStringLiteral("-Zgzip"), QStringLiteral("--build"), tree,
                scratch.filePath(QStringLiteral("plain.deb")) });
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        // With this order a steady drift cancels out: if each run takes 1 s longer than the last,
        // both sides gain 3 s (0 + 3 and 1 + 2).
        const double a1 = cpack();
        const double b1 = dpkgDeb();
        const double b2 = dpkgDeb();
        const double a2 = cpack();
        // Checked before the arithmetic, as a -1 from a failed run would pass for a time.
        if (a1 < 0 || a2 < 0 || b1 < 0 || b2 < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        // Counters are overwritten by each iteration and end up showing the last one; the goal
        // uses the ratios of all iterations.
        state.counters["cpack_s"] = (a1 + a2) / 2;
        state.counters["dpkg_deb_s"] = (b1 + b2) / 2;
        state.counters["ratio_cpack_first"] = a1 / b1;
        state.counters["ratio_dpkg_deb_first"] = a2 / b2;
        ratios.push_back((a1 + a2) / (b1 + b2));
    }
    reportGoal(state, "Debian package: cpack", "dpkg-deb --build of the same tree", median(ratios), 1.2);
}

} // namespace

// Real time, because the work happens in child processes, whose processor time is not this
// thread's.
BENCHMARK(BM_CpackAgainstDpkgDeb)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
