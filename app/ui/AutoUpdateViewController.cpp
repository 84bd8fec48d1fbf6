#include "app/ui/AutoUpdateViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/AvailableVersion.h"
#include "services/Bundle.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionCheck.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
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
    m_autoUpdateOnLaunch
        = new QCheckBox(localized("Check for updates when Quorlane starts", "auto update check box"), this);
    m_autoUpdateOnLaunch->setObjectName(QStringLiteral("autoUpdateOnLaunch"));
    layout->addWidget(m_autoUpdateOnLaunch);
    auto* buttons = new QHBoxLayout;
    m_ignoreButton = new QPushButton(localized("Ignore", "auto update button"), this);
    m_ignoreButton->setObjectName(QStringLiteral("ignoreButton"));
    m_installButton = new QPushButton(localized("Open download page", "auto update button"), this);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    m_installButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_ignoreButton);
    buttons->addWidget(m_installButton);
    layout->addLayout(buttons);

    connect(m_installButton, &QPushButton::clicked, this, &AutoUpdateViewController::installPressed);
    connect(m_ignoreButton, &QPushButton::clicked, this, &AutoUpdateViewController::closeWindow);
    connect(m_autoUpdateOnLaunch, &QCheckBox::toggled, this,
        [](bool on) { Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), on); });
}

void AutoUpdateViewController::viewDidLoad()
{
    const AvailableVersion& offered = AvailableVersion::shared();
    m_betaLabel->setText(offered.versionBeta ? QStringLiteral("BETA") : QString());
    m_versionLabel->setText(localized("There is an upgrade available from version %@ to version %@.",
        "auto update versions", runningVersion(), offered.versionNumber));
    m_notes->setPlainText(offered.versionNotes);
    const QSignalBlocker quiet(m_autoUpdateOnLaunch);
    m_autoUpdateOnLaunch->setChecked(
        Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::autoUpdates), true));
    m_installButton->setEnabled(VersionCheck::downloadPage().isValid());
}

void AutoUpdateViewController::viewDidAppear()
{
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
        self->closeWindow();
        Functions::showMessage(localized("No updates available, you are running the latest Quorlane version %@",
                                   "auto update no update", runningVersion()),
            AlertStyle::informational);
    });
}

void AutoUpdateViewController::installPressed()
{
    const QUrl page = VersionCheck::downloadPage();
    // Only a web page: nothing is downloaded or run here.
    if (!page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http"))) {
        logInternal(className(), QStringLiteral("installPressed() :: no download page"));
        return;
    }
    if (!QDesktopServices::openUrl(page))
        Functions::showMessage(localized("The download page could not be opened. Please visit %@", "auto update error",
                                   page.toDisplayString()),
            AlertStyle::warning);
}

void AutoUpdateViewController::closeWindow()
{
    if (QWidget* top = window())
        top->close();
}
