/*
 * Plays app launches against a temporary folder and checks which crash files are offered to the
 * user. The fixture redirects the user defaults, the shared database and XDG_STATE_HOME into that
 * folder and swaps the form for a recorder. A launch is one call of registerLaunch, and its
 * effects are read from three places: the recorded offers, the stored marker date and the log
 * lines in the database. The marker links one launch to the next, since files older than it are
 * not collected.
 */
#include "services/CrashHandler.h"

#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/QorlLogging.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct CrashDetection : ::testing::Test {
    // Declared first because the defaults path is built from it; destruction runs in reverse, so
    // the folder outlives the objects that use it.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::shared_ptr<CoreDataController> database;
    // Read at construction, before SetUp overrides the variable.
    QByteArray previousState = qgetenv("XDG_STATE_HOME");
    QList<CrashHandler::Reports> offered;

    void SetUp() override
    {
        // Events left queued by earlier tests run here, before the shared stores are swapped.
        QCoreApplication::processEvents();
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        database = std::make_shared<CoreDataController>(temporary.filePath("store"), 50);
        CoreDataController::setShared(database);
        qputenv("XDG_STATE_HOME", QFile::encodeName(temporary.filePath("state")));
        CrashHandler::installForm([this](const CrashHandler::Reports& reports) {
            offered.append(reports);
            return true;
        });
    }
    void TearDown() override
    {
        // The recorder captures this fixture's pointer, so it has to go before the fixture does.
        CrashHandler::installForm({});
        qputenv("XDG_STATE_HOME", previousState);
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Takes a path relative to the crash folder, subfolders included. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString crashFile(const QString& relative) const
    {
        const QString path = QDir(CrashHandler::crashFolder()).filePath(relative);
        EXPECT_TRUE(writeTestFile(path, "Signal: 11\n"));
        return path;
    }
    static QDateTime marker()
    {
        return Preferences::get(QString::fromLatin1(PreferenceIdentifier::General::lastStartDateV2), QVariant())
            .toDateTime();
    }
    static void setMarker(const QDateTime& date)
    {
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::lastStartDateV2), date);
    }
    // Counts only the "internal" lines, the same name the tests insert under.
    static int storedLines() { return int(QorlLogging::fetch(QStringLiteral("internal")).size()); }
};

} // namespace

TEST_F(CrashDetection, CollectsOnlyTheProductsCrashFilesMadeSinceTheMarker)
{
    EXPECT_EQ(CrashHandler::crashFolder(), temporary.filePath("state") + "/Quorlane/Crashes");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QString crash = crashFile("Quorlane-12-1700000000.crash");
    const QString ips = crashFile("nested/Quorlane_2026.ips");
    // Each name breaks one rule: extension case, prefix, extension, leading dot, prefix case.
    for (const char* refused :
        { "Quorlane.IPS", "Other-12.crash", "Quorlane.txt", ".Quorlane-hidden.crash", "quorlane-lower.crash" })
        crashFile(QLatin1String(refused));
    // A folder is not a report, even when its name matches.
    QDir().mkpath(QDir(CrashHandler::crashFolder()).filePath("Quorlane-folder.crash"));

    QStringList found;
    CrashHandler::collectReports(CrashHandler::crashFolder(), CrashHandler::crashReportExtensions, before, found);
    // The order of collection is left open. Sorted, "Quorlane-12…" precedes "nested/…" because
    // upper case Q sorts before lower case n.
    found.sort();
    EXPECT_EQ(found, QStringList({ crash, ips }));

    QStringList later;
    CrashHandler::collectReports(CrashHandler::crashFolder(), CrashHandler::crashReportExtensions,
        QDateTime::currentDateTime().addSecs(60), later);
    EXPECT_TRUE(later.isEmpty()) << "made before the marker";
    // A missing folder adds nothing to the list.
    CrashHandler::collectReports(temporary.filePath("missing"), CrashHandler::crashReportExtensions, before, later);
    EXPECT_TRUE(later.isEmpty());
}

TEST_F(CrashDetection, OffersACrashOnceAndPurgesTheOldLinesWhenNoneIsFound)
{
    const QDateTime previous = QDateTime::currentDateTime().addSecs(-5);
    setMarker(previous);
    QorlLogging::insert(previous, QStringLiteral("internal"), QStringLiteral("earlier run"));
    const QString crash = crashFile("Quorlane-1-1.crash");
    // File times come from the kernel's coarse clock: this launch starts clearly after the crash.
    QThread::msleep(20);

    CrashHandler::registerLaunch();
    // An ASSERT, because the next lines index the first offer.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].resources, QStringList({ crash }));
    // Compared to the millisecond, so the stored date has to keep that precision.
    EXPECT_EQ(offered[0].lastLaunchDate, previous);
    // The renewed marker is now later than the crash file, which is why the second launch does not
    // offer it again.
    EXPECT_GT(marker(), previous);
    EXPECT_EQ(storedLines(), 1) << "kept for the form";

    // The next launch finds nothing new: no form, and the earlier run's lines go.
    CrashHandler::registerLaunch();
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(storedLines(), 0);
}

TEST_F(CrashDetection, SwitchedOffNothingIsScannedPurgedOrRenewed)
{
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::sendCrashReports), false);
    const QDateTime previous = QDateTime::currentDateTime().addSecs(-5);
    setMarker(previous);
    QorlLogging::insert(previous, QStringLiteral("internal"), QStringLiteral("earlier run"));
    crashFile("Quorlane-1-1.crash");
    CrashHandler::registerLaunch();
    EXPECT_TRUE(offered.isEmpty());
    // The untouched marker still lies five seconds back, before the crash file, so the launch
    // after switching on can find it.
    EXPECT_EQ(marker(), previous);
    EXPECT_EQ(storedLines(), 1);

    // Switched on again, the crash of meanwhile is offered.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::sendCrashReports), true);
    CrashHandler::registerLaunch();
    EXPECT_EQ(offered.size(), 1);
}
