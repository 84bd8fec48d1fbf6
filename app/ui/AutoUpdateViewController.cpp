/*
 * Offers a newer version and takes it from the download to the installer. The offer is read from
 * AvailableVersion::shared(), and one button changes its task along the way: `installPressed`
 * installs, downloads or opens the download page, depending on `m_readyToInstall` and the offer. A
 * download reports through `showProgress` and ends in `downloadFinished`, which leads on to
 * `showReady`, back to `showOffer`, or to a closed window and a report for a corrupt file. The
 * package stays at `destinationFileUrl` until `install` copies it out, checks the copy's hash,
 * opens it and queues the quit.
 */
#include "app/ui/AutoUpdateViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "services/AvailableVersion.h"
#include "services/Bundle.h"
#include "services/DebianPackageInstaller.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionCheck.h"
#include "services/vSlack.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// What a version text may not bring into a file name.
const QRegularExpression& updatePackageNameUnsafe()
{
    // Matches each character outside the listed set, so removing the matches keeps letters, digits
    // and . _ + ~ - only. "5.2 beta/1" becomes "5.2beta1": no space or path separator gets into
    // the name. The expression is compiled once, on first use.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._+~-]"));
    return unsafe;
}

// Text for the messages only; whether an update is offered is decided with buildNumber() in
// `viewDidAppear`. A bundle without a version shows as 0.0.0.
QString runningVersion()
{
    return Bundle::main().shortVersion().value_or(QStringLiteral("0.0.0"));
}
} // namespace

AutoUpdateViewController::AutoUpdateViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("AutoUpdateViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    auto* title = new QLabel(localized("A new version of Quorlane is available", "auto update title"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    m_betaLabel = new QLabel(this);
    m_betaLabel->setObjectName(QStringLiteral("betaLabel"));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_betaLabel);
    layout->addLayout(titleRow);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setWordWrap(true);
    layout->addWidget(m_versionLabel);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setReadOnly(true);
    m_notes->setMinimumSize(420, 180);
    layout->addWidget(m_notes, 1);
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    // Label and bar stay hidden until `startDownload` shows them in place of the notes.
    m_progressLabel->hide();
    layout->addWidget(m_progressLabel);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->hide();
    layout->addWidget(m_progressBar);
    m_autoUpdateOnLaunch
        = new QCheckBox(localized("Check for updates when Quorlane starts", "auto update check box"), this);
    m_autoUpdateOnLaunch->setObjectName(QStringLiteral("autoUpdateOnLaunch"));
    layout->addWidget(m_autoUpdateOnLaunch);
    auto* buttons = new QHBoxLayout;
    m_ignoreButton = new QPushButton(localized("Ignore", "auto update button"), this);
    m_ignoreButton->setObjectName(QStringLiteral("ignoreButton"));
    // The text for an offer without a package; `viewDidLoad` replaces it when there is one to
    // download.
    m_installButton = new QPushButton(localized("Open download page", "auto update button"), this);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    m_installButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_ignoreButton);
    buttons->addWidget(m_installButton);
    layout->addLayout(buttons);

    connect(m_installButton, &QPushButton::clicked, this, &AutoUpdateViewController::installPressed);
    connect(m_ignoreButton, &QPushButton::clicked, this, &AutoUpdateViewController::closeWindow);
    // Each change by the user is stored at once, so the choice holds however the window is closed.
    connect(m_autoUpdateOnLaunch, &QCheckBox::toggled, this,
        [](bool on) { Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), on); });
}

// Fills the widgets from the shared offer, which therefore has to be set before the view loads;
// nothing here listens for later changes to it.
void AutoUpdateViewController::viewDidLoad()
{
    const AvailableVersion& offered = AvailableVersion::shared();
    m_betaLabel->setText(offered.versionBeta ? QStringLiteral("BETA") : QString());
    m_versionLabel->setText(localized("There is an upgrade available from version %@ to version %@.",
        "auto update versions", runningVersion(), offered.versionNumber));
    m_notes->setPlainText(offered.versionNotes);
    // Without the blocker, setting the box would emit toggled and store the value as if the user
    // had chosen it. With no preference saved, the default true would tick the unticked box and be
    // written as a setting.
    const QSignalBlocker quiet(m_autoUpdateOnLaunch);
    m_autoUpdateOnLaunch->setChecked(
        Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), true));
    // With a package the button downloads it here; without one it leads to the web page, and is of
    // use only if that address is valid.
    if (offered.offersPackage()) {
        m_installButton->setText(localized("Download update", "auto update button"));
        m_installButton->setEnabled(true);
    } else {
        m_installButton->setEnabled(VersionCheck::downloadPage().isValid());
    }
}

void AutoUpdateViewController::viewDidAppear()
{
    // The decision is made once per controller. Showing the view again neither closes it nor
    // repeats the message.
    if (m_decided)
        return;
    m_decided = true;
    if (AvailableVersion::shared().offersUpdate(buildNumber()))
        return;
    // After the show that brought us here has finished.
    QPointer<AutoUpdateViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The window closes before the message appears. Nothing after this call touches `self`, so
        // it does not matter here whether closing deletes the view.
        self->closeWindow();
        Functions::showMessage(localized("No updates available, you are running the latest Quorlane version %@",
                                   "auto update no update", runningVersion()),
            AlertStyle::informational);
    });
}

// The one place that names the downloaded file: the download writes to it, `install` copies from
// it and `cleanUp` deletes it. The result may be empty, and then there is no file to work with.
QString AutoUpdateViewController::destinationFileUrl()
{
    // Nothing without a private folder: a bare name would land in whatever folder the program runs in.
    const QString folder = Functions::temporaryItemsURL();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Quorlane.deb"));
}

void AutoUpdateViewController::installPressed()
{
    // Has to be tested before the package: the offer still has its package after the download, so
    // the other order would download again instead of installing.
    if (m_readyToInstall) {
        install();
        return;
    }
    if (AvailableVersion::shared().offersPackage()) {
        startDownload();
        return;
    }
    openDownloadPage();
}

// Reached when the offer has no package. The page opens in the user's browser, and this window
// stays open.
void AutoUpdateViewController::openDownloadPage()
{
    const QUrl page = VersionCheck::downloadPage();
    // openUrl() hands an address to whatever program the desktop has for its scheme, so a file:
    // address, for example, would open something local. Web addresses alone get through; others
    // are just logged.
    if (!page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http"))) {
        logInternal(className(), QStringLiteral("installPressed() :: no download page"));
        return;
    }
    // If the desktop cannot open the page, the message shows its address so that the user can
    // enter it by hand.
    if (!QDesktopServices::openUrl(page))
        Functions::showMessage(localized("The download page could not be opened. Please visit %@", "auto update error",
                                   page.toDisplayString()),
            AlertStyle::warning);
}

// Switches the view from the notes to the progress display and starts fetching the offered
// package. The call returns while the download runs; the rest happens in `showProgress` and
// `downloadFinished`.
void AutoUpdateViewController::startDownload()
{
    if (m_download && m_download->isRunning())
        return;
    const AvailableVersion& offered = AvailableVersion::shared();
    m_notes->hide();
    m_progressLabel->show();
    m_progressBar->show();
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressLabel->setText(localized("Preparing for download", "auto update progress"));
    m_installButton->setEnabled(false);
    // Removes what an earlier attempt left at the same path, before the new download starts.
    cleanUp();
    // The object is made on the first download and used again for later attempts. The connections
    // belong inside this branch: made at each attempt, they would run both slots several times per
    // signal.
    if (!m_download) {
        m_download = new UpdateDownload(this);
        connect(m_download, &UpdateDownload::progress, this, &AutoUpdateViewController::showProgress);
        connect(m_download, &UpdateDownload::finished, this, &AutoUpdateViewController::downloadFinished);
    }
    QString error;
    // StrictMode makes a malformed package address an invalid URL, where the default mode would
    // try to correct it. The offered hash and size go along with it.
    if (!m_download->start(QUrl(offered.versionPackage, QUrl::StrictMode), offered.versionHashZIP,
            offered.versionPackageSize, destinationFileUrl(), &error)) {
        // The button stays off until the window opens again.
        m_progressLabel->setText(error);
        logInternal(className(), QStringLiteral("startDownload() :: ") + error);
    }
}

void AutoUpdateViewController::showProgress(qint64 received, qint64 total)
{
    // An unknown size leaves the bar and the label as they were.
    if (total < 1)
        return;
    // Multiplying first keeps the integer division useful: 3,000,000 of 12,000,000 bytes gives
    // 300,000,000 / 12,000,000 = 25, while dividing first would give 0 until the end. More bytes
    // than announced, say 13,000,000, would give 108 and is held at 100.
    m_progressBar->setValue(int(std::clamp<qint64>(received * 100 / total, 0, 100)));
    const QLocale locale;
    m_progressLabel->setText(localized("Downloading: %@ of %@", "auto update progress",
        locale.formattedDataSize(received), locale.formattedDataSize(total)));
}

// The single end point of a download that was started. Each outcome decides what the window shows
// next and whether the user hears of it.
void AutoUpdateViewController::downloadFinished(const UpdateDownload::Result& result)
{
    const AvailableVersion& offered = AvailableVersion::shared();
    switch (result.outcome) {
    case UpdateDownload::Outcome::downloaded:
        showReady();
        return;
    // `hideEvent` cancels when the window goes away, so there is nothing left to update or report.
    case UpdateDownload::Outcome::cancelled:
        return;
    case UpdateDownload::Outcome::failed:
        Functions::runModalAlert(
            localized("Error downloading", "Error during download auto update") + QStringLiteral(": ") + result.error,
            { localized("Ok", "default ok button") }, AlertStyle::critical);
        // Follows the alert, and brings back the notes and an enabled button for another try.
        showOffer();
        return;
    case UpdateDownload::Outcome::corrupt: {
        // The file is deleted before anything else, so that it cannot be installed or opened
        // later.
        cleanUp();
        closeWindow();
        Functions::runModalAlert(localized("You downloaded a corrupt update file. This might mean someone is messing "
                                           "with your computer. Try restarting and contact support if this issue "
                                           "persists.",
                                     "auto update error"),
            { localized("Ok", "default ok button") }, AlertStyle::critical);
        // A setting that is missing, empty or just spaces is sent as "unknown", so the report has
        // no blank fields.
        const auto setting = [](const char* key) {
            const QString text = Preferences::getString(QString::fromLatin1(key), QString()).trimmed();
            return text.isEmpty() ? QStringLiteral("unknown") : text;
        };
        // Preferences and offer are read here, on the calling thread; the pool's lambda gets its
        // own copies and uses neither the view nor `result`, which may be gone by the time it
        // runs.
        const QString email = setting(PreferenceIdentifier::General::userEmail);
        const QString name = setting(PreferenceIdentifier::General::userName);
        const QString steps = QStringLiteral("User tried downloading version ") + offered.versionNumber
            + QStringLiteral(". The application expected hash: ") + offered.versionHashZIP
            + QStringLiteral(" but downloaded a file with hash: ") + result.receivedHash;
        // Silent, and off the main thread: a send waits for each endpoint in turn.
        startOnThreadPool([email, name, steps] {
            vSlack::sendIssueReport(
                email, name, QStringLiteral("Invalid SHA256 key for downloaded update!"), steps, false);
        });
        return;
    }
    }
}

// Undoes the display changes of `startDownload`, after a failed download or a failed installation.
// It leaves `m_readyToInstall` alone, so `install` has to set the button's text again if the
// download is kept.
void AutoUpdateViewController::showOffer()
{
    m_notes->show();
    m_installButton->setText(localized("Download update", "auto update button"));
    m_installButton->setEnabled(true);
    m_progressLabel->hide();
    m_progressBar->hide();
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
}

// Turns the button into the install button; the flag set at the end is what sends the next press
// to `install`.
void AutoUpdateViewController::showReady()
{
    m_installButton->setText(localized("Install and restart", "auto update button"));
    m_installButton->setEnabled(true);
    m_progressLabel->setText(
        localized("Download finished, ready to install and restart!", "auto update progress"));
    m_progressBar->setRange(0, 100);
    // Set to full explicitly, since `showProgress` does not move the bar when the size is unknown.
    m_progressBar->setValue(100);
    m_readyToInstall = true;
}

// Runs in a fixed order: copy, check the copy, delete the temporary file, open the installer,
// quit. A failed copy or check returns before the quit, so the application keeps running.
void AutoUpdateViewController::install()
{
    // Out of the temporary folder, which the quit empties, to where the installer can still read it; checked again
    // there, as the copy is what the installer opens.
    const AvailableVersion& offered = AvailableVersion::shared();
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Where the desktop names no download folder, the home folder takes its place. The mkpath()
    // after it creates the folder if it is named but not there yet.
    if (downloads.isEmpty())
        downloads = QDir::homePath();
    QDir().mkpath(downloads);
    // A fresh name is needed because QFile::copy() does not overwrite. The version is cleaned for
    // use in a name: "5.2 beta" gives quorlane_5.2beta.deb.
    const QString package = Functions::uniqueFileURL(downloads,
        QStringLiteral("quorlane_%1.deb").arg(QString(offered.versionNumber).remove(updatePackageNameUnsafe())));
    // Common end of both failures: the alert with the reason first, then the view made usable
    // again. Callers set `m_readyToInstall` beforehand, as the button's text depends on it.
    const auto fail = [this](const QString& why) {
        Functions::runModalAlert(localized("Can't overwrite current application!, Please try again.",
                                     "auto update error")
                + QStringLiteral("\n\n") + why,
            { localized("Ok", "default ok button") }, AlertStyle::critical);
        showOffer();
        // The button says what pressing it does: installing the kept download again, else downloading anew.
        if (m_readyToInstall)
            m_installButton->setText(localized("Install and restart", "auto update button"));
    };
    if (!QFile::copy(destinationFileUrl(), package)) {
        fail(localized("The package could not be copied to %@.", "auto update error", downloads));
        return;
    }
    // The copy itself is hashed, so a change to the file at any time between the download and this
    // point is noticed.
    if (UpdateDownload::fileSha256(package) != offered.versionHashZIP) {
        QFile::remove(package);
        cleanUp();
        // Cleared before `fail` runs, so the button keeps the text "Download update" and the next
        // press fetches the package anew.
        m_readyToInstall = false;
        fail(localized("The package changed after its download. Please download it again.", "auto update error"));
        return;
    }
    cleanUp();
    // When no installer opens, the user gets the folder and the command instead. The quit below is
    // queued in both cases and runs after this handler has returned.
    if (!DebianPackageInstaller::open(package)) {
        // No installer for Debian packages on this desktop: the file in its folder, and the command.
        QDesktopServices::openUrl(QUrl::fromLocalFile(downloads));
        Functions::runModalAlert(localized("Install the update with this command in a terminal, then start Quorlane "
                                           "again:\n\n%@",
                                     "auto update install command", DebianPackageInstaller::command(package)),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
    }
    // The normal quit: documents with changes are asked to be saved, and the quit can be cancelled.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Deletes the temporary download only, not the copy `install` puts in the download folder. A file
// that is not there is no error, so it can be called at any stage.
void AutoUpdateViewController::cleanUp()
{
    QFile::remove(destinationFileUrl());
}

// `m_download` is null until the first download, hence the test. The base class gets the event in
// any case.
void AutoUpdateViewController::hideEvent(QHideEvent* event)
{
    // Closing the window ends the download; no alert of it appears after the window is gone.
    if (m_download && m_download->isRunning())
        m_download->cancel();
    QorlViewController::hideEvent(event);
}

// The view sits inside a window, so it closes its top-level widget and not just itself. The hiding
// that follows reaches `hideEvent`, which cancels a running download.
void AutoUpdateViewController::closeWindow()
{
    if (QWidget* top = window())
        top->close();
}
