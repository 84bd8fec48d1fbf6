// The update window against a local HTTPS server with a certificate made by the test: the feed, the package and
// the issue endpoint the updater reports a corrupt download to.

#include "app/AppDelegate.h"
#include "app/ui/AutoUpdateViewController.h"
#include "app/ui/AutoUpdateWindowController.h"
#include "platform/CurlLibrary.h"
#include "services/AvailableVersion.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/UpdateDownload.h"
#include "services/VersionCheck.h"
#include "services/vSlack.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/cloud/FakeHeskService.h"
#include "tests/cloud/TestCertificates.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <optional>

namespace {

// The bytes are the numbers from 0 up, each followed by a space: "0 1 2 3 ...". No stretch repeats
// at a fixed interval, so a chunk lost, doubled or out of order changes the content, and each call
// builds the same bytes.
QByteArray updatePackageBytes()
{
    QByteArray bytes;
    bytes.reserve(3 * 1024 * 1024);
    // The size is tested before each append, so the last number may carry the result a few bytes
    // past 3 MiB. Callers take package.size() rather than the constant.
    for (int index = 0; bytes.size() < 3 * 1024 * 1024; ++index)
        bytes += QByteArray::number(index) + ' ';
    return bytes;
}

// 64 lowercase hex digits, the form in which the feed offers the hash and the issue report names
// it.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Everything a test changes for the whole process (standard defaults, TLS configuration, the
// shared AvailableVersion) is set in SetUp and put back in TearDown. The server's handler reads
// `feed` and `packageSizeUnknown` when a request comes in, so a test may change them at any time
// before the request they are meant for.
struct UpdateServer : ::testing::Test {
    QTemporaryDir temporary;
    // Declared after `temporary`, whose folder its initializer needs.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    const TestCertificates identity = TestCertificates::make({ QStringLiteral("127.0.0.1") });
    // Taken while the fixture is constructed, before SetUp adds the test's authority. It is both
    // what TearDown restores and the base trustTheTestAuthority() builds on.
    QSslConfiguration previousTls = QSslConfiguration::defaultConfiguration();
    const QByteArray package = updatePackageBytes();
    // What the feed and the package answers are, set by each test.
    QJsonObject feed;
    // Makes the package answer end with the connection instead of a stated length. The feed's own
    // size must be left out too before the updater has no total at all.
    bool packageSizeUnknown = false;
    std::unique_ptr<FakeHeskService> server;
    // The text of each alert in the order shown. Tests that go through several alerts clear it
    // between steps, so that waiting for it to fill waits for the next one.
    QStringList alerts;
    std::unique_ptr<AlertAnswerer> answerer;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        // Comes before the Preferences::set calls below, so that they are made with the test's own
        // defaults in place.
        useApplicationDefaults(defaults);
        // One object for the whole process: without the reset here and in TearDown, an offer found
        // by one test would still be there in the next.
        AvailableVersion::shared() = AvailableVersion();
        trustTheTestAuthority();
        server = std::make_unique<FakeHeskService>(
            [this](const FakeHeskService::Request& request) {
                FakeHeskService::Response answer;
                if (request.target == QLatin1String("/feed")) {
                    answer.body = QJsonDocument(feed).toJson(QJsonDocument::Compact);
                } else if (request.target == QLatin1String("/package.deb")) {
                    answer.contentType = "application/vnd.debian.binary-package";
                    answer.body = package;
                    answer.untilClose = packageSizeUnknown;
                } else if (request.target == QLatin1String("/issues")) {
                    answer.body = "{}";
                } else {
                    // Any other path is a 404, which the error page case gets by asking for
                    // /missing.deb.
                    answer.status = 404;
                }
                return answer;
            },
            &identity);
        // address() needs the server's port, so the endpoints can be set only once the server
        // exists.
        Preferences::set(QString::fromLatin1(VersionCheck::feedUrlKey), address("/feed"));
        Preferences::set(QString::fromLatin1(vSlack::endpointKey), address("/issues"));
        Preferences::set(QString::fromLatin1(vSlack::fallbackEndpointKey), QString());
        // The report of a corrupt download is expected to carry this address.
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::userEmail), QStringLiteral("ada@example.test"));
        answerer = std::make_unique<AlertAnswerer>([this](const QString& text, const QStringList&) {
            alerts.append(text);
            return 0;
        });
        // The destination is one fixed path for all tests, and UpdateDownload refuses to start
        // when something is already at its name. A file left by an earlier test would fail the
        // next download.
        QFile::remove(AutoUpdateViewController::destinationFileUrl());
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        // The application goes first, while the server and the answerer are still there for
        // anything it does on its way out. The defaults are taken away last.
        delegate.reset();
        server.reset();
        QSslConfiguration::setDefaultConfiguration(previousTls);
        AvailableVersion::shared() = AvailableVersion();
        answerer.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // As an installation that trusts the server's authority: through Qt's default TLS configuration.
    void trustTheTestAuthority()
    {
        // Starts from the saved configuration, not the current default, so a second call does not
        // add the authority twice.
        QSslConfiguration tls = previousTls;
        tls.addCaCertificates(QSslCertificate::fromData(identity.authorityPem));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    QString address(const char* path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server->port()).arg(QString::fromLatin1(path));
    }

    // A feed of build 9000 ("9.0") offering the package with `hash`.
    void offer(const QString& hash, bool withPackage = true, bool withSize = true)
    {
        // The whole object is replaced, so a package, hash or size from an earlier offer does not
        // linger. Without a package, `hash` and `withSize` have no effect.
        feed = QJsonObject { { "build", 9000 }, { "version", "9.0" }, { "notes", "Faster timeline" },
            { "link", "https://example.com/download" } };
        if (withPackage) {
            feed.insert("package", address("/package.deb"));
            // Passed on unchecked, so that a test can offer a malformed or wrong hash.
            feed.insert("sha256", hash);
            if (withSize)
                feed.insert("size", double(package.size()));
        }
    }

    // The user's check for updates, through the feed on the server; the window's content once it shows.
    AutoUpdateViewController* checkForUpdates()
    {
        // A new window each time: the one before is replaced once the check has answered.
        const AutoUpdateWindowController* before = delegate->updateWindowController();
        // `before` is only compared afterwards, never followed, since its window may be gone by
        // the time the check has answered.
        delegate->showAutoUpdateWindow();
        if (!waitUntil([&] {
                const AutoUpdateWindowController* now = delegate->updateWindowController();
                return now && now != before && now->window()->isVisible();
            }))
            return nullptr;
        // The content belongs to its window, so the pointer is good until a later check replaces
        // that window. Null means that no new window showed in time, and callers print the alerts
        // to tell why.
        return delegate->updateWindowController()->window()->findChild<AutoUpdateViewController*>();
    }

    // Counts all reports since the server started, so a test that expects one must know that none
    // came before it.
    int issueReports() const
    {
        int count = 0;
        for (const FakeHeskService::Request& request : server->requests())
            count += request.target == QLatin1String("/issues") ? 1 : 0;
        return count;
    }
};

} // namespace

// The download library is not linked: it is opened on the first download, by the soname of the library whose
// header the build was compiled with.
TEST(CurlLibrary, IsOpenedOnlyWhenFirstUsedByTheSonameTheBuildWasMadeAgainst)
{
    const QByteArray soname = CurlLibrary::soname().toLatin1();
    EXPECT_TRUE(soname.startsWith("libcurl")) << soname.constData();
    // Another test in the same process may have opened the library already, and then there is
    // nothing left to check. RTLD_NOLOAD gives a handle only for a library already in memory and
    // does not load it itself, so the question does not spoil its own answer.
    if (!CurlLibrary::isLoaded()) {
        EXPECT_EQ(::dlopen(soname.constData(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded before its first use";
    }

    QString error;
    const CurlLibrary* library = CurlLibrary::shared(&error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    EXPECT_TRUE(CurlLibrary::isLoaded());
    const curl_version_info_data* version = library->versionInfo(CURLVERSION_NOW);
    ASSERT_NE(version, nullptr);
    // The number holds major, minor and patch in one byte each: 0x080500 is 8.5.0, and shifting it
    // by 16 bits leaves 8. The major version must match the header's exactly, while the full
    // number only has to reach the minimum.
    EXPECT_EQ(version->version_num >> 16, unsigned(LIBCURL_VERSION_MAJOR));
    EXPECT_GE(version->version_num, CurlLibrary::minimumVersion);

    // dladdr names the file that holds the function's address. That shows the function pointer
    // came from the library of this soname and not from another copy in the process.
    Dl_info info {};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(library->versionInfo), &info), 0);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName(), CurlLibrary::soname());
}

TEST_F(UpdateServer, TheWindowDownloadsTheOfferedPackageAndIsReadyToInstall)
{
    offer(sha256Of(package));
    AutoUpdateViewController* content = checkForUpdates();
    ASSERT_NE(content, nullptr) << alerts.join(" | ").toStdString();
    EXPECT_EQ(content->installButton()->text(), "Download update");
    EXPECT_FALSE(content->progressBar()->isVisible());

    QStringList labels;
    // The download object is made within the click, so download() can be read on the next line
    // without running the event loop.
    content->installButton()->click();
    ASSERT_NE(content->download(), nullptr);
    EXPECT_FALSE(content->installButton()->isEnabled());
    EXPECT_FALSE(content->notes()->isVisible());
    // Can be connected only after the click, which creates the object. Qt runs a signal's slots in
    // the order of connection, so the label is read after any slot connected during the click has
    // updated it.
    QObject::connect(content->download(), &UpdateDownload::progress, content,
        [&] { labels.append(content->progressLabel()->text()); });
    ASSERT_TRUE(waitUntil([&] { return content->readyToInstall(); }, 30'000)) << alerts.join(" | ").toStdString();
    EXPECT_EQ(content->progressLabel()->text(), "Download finished, ready to install and restart!");
    EXPECT_EQ(content->installButton()->text(), "Install and restart");
    EXPECT_TRUE(content->installButton()->isEnabled());
    EXPECT_EQ(content->progressBar()->value(), 100);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.last().startsWith("Downloading: ")) << labels.last().toStdString();
    // The " of " part needs a total, which this feed announces. The test with an unknown size sees
    // another text.
    EXPECT_TRUE(labels.last().contains(" of ")) << labels.last().toStdString();
    QFile downloaded(AutoUpdateViewController::destinationFileUrl());
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), package);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
    EXPECT_EQ(issueReports(), 0);
    // The same QFile is opened again for writing below, and an open QFile refuses a second open().
    downloaded.close();

    // The download changed before the install: the window says so and its button now downloads anew, as it says.
    ASSERT_TRUE(downloaded.open(QIODevice::WriteOnly | QIODevice::Truncate));
    downloaded.write("changed");
    downloaded.close();
    // The click that would install compares the file first. The alert is already recorded when
    // click() returns, so nothing is waited for here.
    content->installButton()->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains("The package changed after its download.")) << alerts.front().toStdString();
    EXPECT_FALSE(content->readyToInstall());
    EXPECT_EQ(content->installButton()->text(), "Download update");
    content->installButton()->click();
    ASSERT_NE(content->download(), nullptr);
    // Ready a second time also means that the changed file was cleared away first, as a download
    // does not start over an existing file.
    ASSERT_TRUE(waitUntil([&] { return content->readyToInstall(); }, 30'000)) << alerts.join(" | ").toStdString();
    EXPECT_EQ(content->installButton()->text(), "Install and restart");
}

TEST_F(UpdateServer, OffersWithoutAPackageOrANewerBuildAndDownloadsThatGoWrong)
{
    // The same build as the running one: the no-updates alert.
    offer(sha256Of(package));
    // Replaces the 9000 from offer(). An equal build does not count as newer.
    feed.insert("build", double(buildNumber()));
    // Not checkForUpdates(), which waits for a new window: this answer brings only an alert.
    delegate->showAutoUpdateWindow();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.front().startsWith("No updates available, you are running the latest Quorlane version"))
        << alerts.front().toStdString();
    alerts.clear();

    // No package (or one without its hash): the page button, as before.
    for (const bool withPackage : { false, true }) {
        // The first pass has no package key at all, the second has a package whose hash is not 64
        // hex digits. Both must end at the same button.
        offer(withPackage ? QStringLiteral("not-a-hash") : QString(), withPackage);
        AutoUpdateViewController* content = checkForUpdates();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->installButton()->text(), "Open download page") << withPackage;
        delegate->updateWindowController()->closeWindow();
    }

    // A wrong hash: the window closes, the corrupt-update alert, one silent issue report, no file left.
    offer(QString(64, QLatin1Char('0')));
    // The offered hash is well formed but not the package's, so the window offers the download and
    // the mismatch shows only once the bytes have arrived.
    AutoUpdateViewController* content = checkForUpdates();
    ASSERT_NE(content, nullptr);
    content->installButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, 30'000));
    EXPECT_TRUE(alerts.front().startsWith("You downloaded a corrupt update file.")) << alerts.front().toStdString();
    EXPECT_FALSE(delegate->updateWindowController()->window()->isVisible());
    // The report travels over the network on its own, so it may reach the server after the alert
    // has been answered.
    ASSERT_TRUE(waitUntil([&] { return issueReports() == 1; }, 30'000));
    // Gives a second report or alert time to turn up. Without it the counts of one below would
    // prove only that the first had come.
    spinEventLoop(50);
    EXPECT_EQ(issueReports(), 1);
    EXPECT_EQ(alerts.size(), 1) << alerts.join(" | ").toStdString();
    for (const FakeHeskService::Request& request : server->requests()) {
        if (request.target == QLatin1String("/issues")) {
            EXPECT_TRUE(request.body.contains("Invalid SHA256 key for downloaded update!"));
            // The report must name the hash computed from the received bytes, not the one the feed
            // promised.
            EXPECT_TRUE(request.body.contains(sha256Of(package).toLatin1())) << "the hash that arrived";
            EXPECT_TRUE(request.body.contains("ada@example.test"));
        }
    }
    EXPECT_FALSE(QFile::exists(AutoUpdateViewController::destinationFileUrl()));
}

TEST_F(UpdateServer, AnUnknownSizeLeavesTheBarAndClosingTheWindowCancelsTheDownload)
{
    // No length told: the bar stays where it was until the end, which still arrives whole.
    offer(sha256Of(package), true, false);
    // Together with the feed's missing size this leaves the download no source for a total.
    packageSizeUnknown = true;
    AutoUpdateViewController* content = checkForUpdates();
    ASSERT_NE(content, nullptr);
    content->installButton()->click();
    QList<int> values;
    QStringList labels;
    QObject::connect(content->download(), &UpdateDownload::progress, content, [&] {
        values.append(content->progressBar()->value());
        labels.append(content->progressLabel()->text());
    });
    // An alert ends the wait too, so a failed download is reported at once with its text instead
    // of after the full 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return content->readyToInstall() || !alerts.isEmpty(); }, 30'000));
    ASSERT_TRUE(content->readyToInstall()) << alerts.join(" | ").toStdString();
    // With no progress signal at all, the loop below would check nothing and pass.
    ASSERT_FALSE(values.isEmpty());
    for (int index = 0; index < values.size(); ++index) {
        EXPECT_EQ(values[index], 0);
        EXPECT_EQ(labels[index], "Preparing for download");
    }
    delegate->updateWindowController()->closeWindow();

    // Closed while the package is on its way: no alert, no file, and nothing arrives later.
    offer(sha256Of(package));
    content = checkForUpdates();
    ASSERT_NE(content, nullptr);
    content->installButton()->click();
    // No event loop has run since the click, so the download cannot have finished yet. The file is
    // there already because starting creates it before any data arrives.
    ASSERT_TRUE(content->download()->isRunning());
    EXPECT_TRUE(QFile::exists(AutoUpdateViewController::destinationFileUrl()));
    delegate->updateWindowController()->closeWindow();
    // closeWindow() does not destroy the content, which is still asked for its state here and
    // below. Cancelling and removing the file are complete when it returns.
    EXPECT_FALSE(content->download()->isRunning());
    EXPECT_FALSE(QFile::exists(AutoUpdateViewController::destinationFileUrl()));
    // Lets network events still queued from the cancelled transfer be delivered, in case one would
    // write the file again or raise an alert.
    spinEventLoop(200);
    EXPECT_FALSE(QFile::exists(AutoUpdateViewController::destinationFileUrl()));
    EXPECT_FALSE(content->readyToInstall());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

TEST(UpdateDownload, TakesOnlyHttpsPackagesWithAHashAndStopsPastTheAnnouncedSize)
{
    // In turn: no encryption, no host, another scheme, and a relative address with no scheme.
    for (const char* address : { "http://example.com/p.deb", "https:///p.deb", "ftp://example.com/p.deb", "p.deb" })
        EXPECT_FALSE(UpdateDownload::isUsablePackageAddress(QUrl(QString::fromLatin1(address)))) << address;
    EXPECT_TRUE(UpdateDownload::isUsablePackageAddress(QUrl("https://example.com/p.deb")));
    // The last one has the right length of 64 and fails only on its final "g", so both the length
    // and each digit must be checked.
    for (const char* hash : { "", "ABCDEF", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg" })
        EXPECT_FALSE(UpdateDownload::isSha256Hex(QString::fromLatin1(hash))) << hash;
    const Expected<AvailableVersion> plain = AvailableVersion::fromFeed(R"({"build": 2, "version": "2.0",
        "package": "http://example.com/p.deb", "sha256": "0000000000000000000000000000000000000000000000000000000000000000"})");
    // The feed as a whole is still accepted: an unusable package costs only the package, not the
    // news of the version.
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->offersPackage()) << "a package over plain HTTP is not taken";
    const Expected<AvailableVersion> secure = AvailableVersion::fromFeed(R"({"build": 2, "version": "2.0",
        "package": "https://example.com/p.deb", "size": 10,
        "sha256": "ABCDEF0000000000000000000000000000000000000000000000000000000000"})");
    ASSERT_TRUE(secure);
    EXPECT_TRUE(secure->offersPackage());
    // Uppercase digits are lowered on reading, so that the value can be compared directly with a
    // computed hash, which toHex() writes in lowercase.
    EXPECT_EQ(secure->versionHashZIP, "abcdef0000000000000000000000000000000000000000000000000000000000");
    EXPECT_EQ(secure->versionPackageSize, 10);
}

// The download's file is made new, never through what is at its name: a link planted there (or a file) refuses the
// download and its target is left as it was.
TEST(UpdateDownload, RefusesALinkOrAFilePlantedAtItsFile)
{
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath(QStringLiteral("precious.txt"));
    {
        QFile file(precious);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString destination = AutoUpdateViewController::destinationFileUrl();
    EXPECT_FALSE(destination.startsWith(QDir::tempPath() + QLatin1Char('/'))) << "not in the shared temporary folder";
    const QString hash(64, QLatin1Char('0'));
    // First a symbolic link to the precious file, then an ordinary copy of it.
    for (const bool link : { true, false }) {
        // Removing a link removes the link itself and not its target, so the precious file is
        // still there to copy in the second pass.
        QFile::remove(destination);
        ASSERT_TRUE(link ? QFile::link(precious, destination) : QFile::copy(precious, destination));
        UpdateDownload download;
        QString error;
        // Address and hash are both well formed, so only the occupied name can be the cause. The
        // refusal comes straight from start(), before any transfer.
        EXPECT_FALSE(download.start(QUrl("https://127.0.0.1:9/p.deb"), hash, std::nullopt, destination, &error));
        EXPECT_EQ(error, QStringLiteral("Error creating download location"));
        // What was planted must stay as it was: neither replaced by a new file nor deleted as if
        // it were a failed download's remains.
        EXPECT_EQ(QFileInfo(destination).isSymLink(), link);
        QFile target(precious);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "kept");
    }
    // The loop leaves its copy at the path that other tests download to.
    QFile::remove(destination);
}

TEST_F(UpdateServer, APackageLargerThanAnnouncedIsRefusedAndRemoved)
{
    UpdateDownload download;
    std::optional<UpdateDownload::Result> result;
    QObject::connect(&download, &UpdateDownload::finished, [&](const UpdateDownload::Result& r) { result = r; });
    const QString destination = temporary.filePath("package.deb");
    // Half the true size, about 1.5 of 3 MiB, is announced. The hash is the right one, so the size
    // alone can make this fail.
    ASSERT_TRUE(download.start(QUrl(address("/package.deb")), sha256Of(package), package.size() / 2, destination));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30'000));
    EXPECT_EQ(result->outcome, UpdateDownload::Outcome::failed);
    EXPECT_EQ(result->error, "The update is larger than announced.");
    EXPECT_FALSE(QFile::exists(destination));
}

// The peer's certificate and host are checked, and an error page is not taken for the package: each fails with
// the reason and leaves no file.
TEST_F(UpdateServer, AnUntrustedServerAWrongHostOrAnErrorPageFailsWithItsReason)
{
    // One way to fail: whether the test's authority is trusted, where the package is asked for,
    // and a part of the error that tells this failure from the others.
    struct Row {
        const char* what;
        bool trustTheTestAuthority;
        QString address;
        const char* reason;
    };
    // The same server and port under a name its certificate does not carry, so the connection is
    // made and only the host check can object.
    const QString wrongHost = QStringLiteral("https://localhost:%1/package.deb").arg(server->port());
    for (const Row& row : { Row { "untrusted authority", false, address("/package.deb"), "certificate" },
             Row { "certificate of another host", true, wrongHost, "localhost" },
             Row { "error page", true, address("/missing.deb"), "The server answered 404." } }) {
        // SetUp has already trusted the authority, so this row has to take it away again. It is
        // added back at the end of the pass: otherwise the next row would fail on the authority
        // and never reach the host check.
        if (!row.trustTheTestAuthority)
            QSslConfiguration::setDefaultConfiguration(previousTls);
        UpdateDownload download;
        std::optional<UpdateDownload::Result> result;
        QObject::connect(&download, &UpdateDownload::finished, [&](const UpdateDownload::Result& r) { result = r; });
        const QString destination = temporary.filePath("package.deb");
        // start() succeeds in each row, as the address is well formed and the name is free. The
        // failure comes later through finished().
        ASSERT_TRUE(download.start(QUrl(row.address), sha256Of(package), package.size(), destination)) << row.what;
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30'000)) << row.what;
        EXPECT_EQ(result->outcome, UpdateDownload::Outcome::failed) << row.what;
        // Only a fragment is compared, because the full wording of a TLS error comes from the
        // library.
        EXPECT_TRUE(result->error.contains(QLatin1String(row.reason))) << row.what << ": " << result->error.toStdString();
        EXPECT_FALSE(QFile::exists(destination)) << row.what;
        if (!row.trustTheTestAuthority)
            trustTheTestAuthority();
    }
}

// A disk that fills up: the write's error, and no partial package left.
TEST_F(UpdateServer, AWriteThatFailsEndsTheDownloadWithTheSystemsReason)
{
    // A limit on file size stands in for the full disk: at 1 MiB, a package of 3 MiB fails partway
    // through with EFBIG.
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 1024 * 1024;
    // Going past the limit also sends SIGXFSZ, which by default ends the process. It must be
    // ignored before the limit is set for write() to return an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    UpdateDownload download;
    std::optional<UpdateDownload::Result> result;
    QObject::connect(&download, &UpdateDownload::finished, [&](const UpdateDownload::Result& r) { result = r; });
    const QString destination = temporary.filePath("package.deb");
    // The outcome is kept in variables and asserted only after the limit and the signal are
    // restored. A failing ASSERT returns at once and would leave the small limit in force for the
    // tests that follow.
    const bool started = download.start(QUrl(address("/package.deb")), sha256Of(package), package.size(), destination);
    // A start that failed sends no result to wait for, so the wait is skipped.
    const bool ended = started && waitUntil([&] { return result.has_value(); }, 30'000);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Put back after the limit is raised, so that no write can meet the small limit with the
    // deadly default in force.
    std::signal(SIGXFSZ, previousSignal);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result->outcome, UpdateDownload::Outcome::failed);
    EXPECT_EQ(result->error, QStringLiteral("The update could not be written: ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_FALSE(QFile::exists(destination));
}

// The picture for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='UpdateServer.DISABLED_*'
TEST_F(UpdateServer, DISABLED_UpdateDownload)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    offer(sha256Of(package));
    AutoUpdateViewController* content = checkForUpdates();
    ASSERT_NE(content, nullptr);
    content->installButton()->click();
    ASSERT_TRUE(waitUntil([&] { return content->readyToInstall(); }, 30'000));
    // Lets the window finish its pending layout and painting before it is grabbed.
    spinEventLoop(400);
    // save() returns false when the file cannot be written, so a missing picture fails the run.
    EXPECT_TRUE(content->window()->grab().save(QDir(folder).filePath(QStringLiteral("update-download.png"))));
}
