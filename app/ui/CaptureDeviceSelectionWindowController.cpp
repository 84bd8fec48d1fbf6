/*
 * Builds the capture-setup window, a splitter with the source outline on the left and the setup
 * view on the right, and runs the outline's two add commands. Each command asks its questions,
 * then calls the matching method ending in Named, which makes the preset or camera, reloads the
 * outline and selects the new entry from the reload's callback. The camera probe runs on the
 * thread pool and its result comes back to the main thread, where widgets and model are touched.
 * The questions and the probe hold the controller in a QPointer, as it may be gone when they end.
 */
#include "app/ui/CaptureDeviceSelectionWindowController.h"

#include "capture/CapturePresetSources.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "platform/DeviceMonitor.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/ThreadPoolWork.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

CaptureDeviceSelectionWindowController::CaptureDeviceSelectionWindowController(QObject* parent)
    : SkinnedWindowController(QString::fromLatin1(InterfaceIdentifier::Storyboard::captureDeviceSelection), parent)
{
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::captureDeviceSelectionWindowController));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(localized("Capture setup", "capture setup window title"));
    auto* layout = new QVBoxLayout(window);
    m_addMenu = new QMenu(window);
    m_addMenu->setObjectName(QStringLiteral("addMenu"));
    m_addNetworkCamera = m_addMenu->addAction(localized("Add network camera…", "capture setup add menu item"));
    m_addNetworkCamera->setObjectName(QStringLiteral("addNetworkCamera"));
    m_addPreset = m_addMenu->addAction(localized("Add preset…", "capture setup add menu item"));
    m_addPreset->setObjectName(QStringLiteral("addPreset"));
    m_split = new QSplitter(Qt::Horizontal, window);
    m_split->setObjectName(QString::fromLatin1(InterfaceIdentifier::Storyboard::captureDeviceSelection));
    m_split->setChildrenCollapsible(false);
    auto* outline = new CaptureDeviceSelectionMenuViewController;
    outline->dataCellIdentifier = QString::fromLatin1(InterfaceIdentifier::Cell::captureSourceDataCell);
    outline->headerCellIdentifier = QString::fromLatin1(InterfaceIdentifier::Cell::captureSourceHeaderCell);
    outline->setAddMenu(m_addMenu);
    auto* setup = new CaptureDeviceSelectionMainViewController;
    // The order is relied on: menuViewController() reads the pane at index 0 and
    // mainViewController() the last one.
    m_split->addWidget(outline);
    m_split->addWidget(setup);
    // Extra width goes to the setup pane alone, so the outline keeps its size in a wider window;
    // the 260 and 940 below add up to the 1200 the window opens with.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({ 260, 940 });
    layout->addWidget(m_split, 1);
    window->resize(1200, 800);
    connect(m_addPreset, &QAction::triggered, this, [this] { addPreset(); });
    connect(m_addNetworkCamera, &QAction::triggered, this, [this] { addIPCamera(); });
    setWindow(window);
    // Comes after setWindow because window() asks the base class for it; the plain name here would
    // be the local variable.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Set up the cameras"));
}

CaptureDeviceSelectionWindowController::~CaptureDeviceSelectionWindowController() = default;

void CaptureDeviceSelectionWindowController::windowDidLoad()
{
    // The setup view first: the outline's first selection shows in it.
    if (auto* setup = mainViewController())
        setup->loadViewIfNeeded();
    if (auto* outline = menuViewController())
        outline->loadViewIfNeeded();
}

// Finds the view by place, the last pane, and checks it by cast, so a pane of another type gives
// null rather than a wrong pointer.
CaptureDeviceSelectionMainViewController* CaptureDeviceSelectionWindowController::mainViewController() const
{
    return m_split && m_split->count() > 0
        ? qobject_cast<CaptureDeviceSelectionMainViewController*>(m_split->widget(m_split->count() - 1))
        : nullptr;
}

CaptureDeviceSelectionMenuViewController* CaptureDeviceSelectionWindowController::menuViewController() const
{
    return m_split && m_split->count() > 0 ? qobject_cast<CaptureDeviceSelectionMenuViewController*>(m_split->widget(0))
                                           : nullptr;
}

bool CaptureDeviceSelectionWindowController::windowShouldClose()
{
    CaptureDeviceSelectionWindow::close();
    return true;
}

bool CaptureDeviceSelectionWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Without a device event source, devices that came or went are found when the window comes to the front.
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        // An outline without rows is left alone, and so is one whose monitor is watching, as
        // device events then do this job.
        if (auto* outline = menuViewController(); outline && !outline->dataSet().empty() && !outline->deviceMonitor->isWatching())
            outline->updateHardwareIfChanged();
    }
    return SkinnedWindowController::eventFilter(watched, event);
}

void CaptureDeviceSelectionWindowController::addPreset()
{
    QPointer<CaptureDeviceSelectionWindowController> self(this);
    Functions::askTextOkCancel(localized("Please give a name for the new preset.", "The request for a name for a capture preset"),
        QString(), false, window(), [self](std::optional<QString> name) {
            if (self && name)
                self->addPresetNamed(*name);
        });
}

// Makes the preset, gives it the default preset's remote-server and web-hook options (both on when
// there is none), and stores it before the outline reloads. Without an outline the preset is still
// stored and remembered as most recent; only the reload and the selection are skipped.
void CaptureDeviceSelectionWindowController::addPresetNamed(const QString& name)
{
    const auto preset = CapturePresetSources::create(name);
    // The identity used for the preference and the selection is made from the uuid, so a preset
    // without one is given up before store() is called.
    if (!preset || preset->record.uuid.isNull())
        return;
    auto* outline = menuViewController();
    const auto defaults = outline ? outline->defaultPreset : nullptr;
    preset->record.startRemoteServer = defaults ? defaults->record.startRemoteServer : true;
    preset->record.startWebHook = defaults ? defaults->record.startWebHook : true;
    preset->store();
    const QString identity = CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid);
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), identity);
    if (!outline)
        return;
    outline->reloadPresets();
    outline->reloadDataSet([outline, identity] { outline->selectItem(identity); });
}

void CaptureDeviceSelectionWindowController::addIPCamera()
{
    QPointer<CaptureDeviceSelectionWindowController> self(this);
    Functions::askTextOkCancel(
        localized("Please give the url for the new network camera.", "The request for an url for a network camera"),
        QStringLiteral("rtmp://"), false, window(), [self](std::optional<QString> url) {
            // The field opens with the bare scheme in it; leaving it like that, emptying it or
            // cancelling ends the command before the name is asked for.
            if (!self || !url || url->isEmpty() || *url == QLatin1String("rtmp://"))
                return;
            Functions::askTextOkCancel(
                localized("Please give a name for the new network camera.", "The request for a name for a network camera"),
                QString(), false, self->window(), [self, url = *url](std::optional<QString> name) {
                    if (self && name && !name->isEmpty() && self->window())
                        self->addIPCameraNamed(url, *name);
                });
        });
}

void CaptureDeviceSelectionWindowController::addIPCameraNamed(const QString& url, const QString& name)
{
    // Shared by the sheet's callback and the result handler, which can both run after this method
    // has returned, hence the shared pointer. The worker only carries it along; it neither reads
    // nor writes the flags.
    struct Flags {
        bool cancelled = false;
        bool finished = false;
    };
    const auto flags = std::make_shared<Flags>();
    SkinnedAlerts::showProgressAlert(localized("Connecting to stream... Please wait.", "Connecting to stream message"),
        window(), [flags](int) {
            if (!flags->finished)
                flags->cancelled = true;
        });
    QPointer<CaptureDeviceSelectionWindowController> self(this);
    // The worker never follows self: a QPointer gives no protection against deletion on another
    // thread, so it is tested only back on the main thread.
    startOnThreadPool([self, flags, url, name] {
        auto made = NetworkCameraConnection::initWithProbe(name, url, std::nullopt);
        runOnMain([self, flags, made = std::move(made)] {
            // Cancel does not stop a probe under way; it runs to its end and its result is thrown
            // away here.
            if (!self || flags->cancelled)
                return;
            // Set before the sheet is ended, so that a callback caused by ending it does not count
            // as a press of Cancel.
            flags->finished = true;
            SkinnedAlert::endSheet(self->window(), ModalResponse::stop);
            if (!made) {
                Functions::showMessage(localized("Unable to connect to stream. Please check your url and try again.",
                                           "error on incorrect init with "),
                    AlertStyle::informational, self->window());
                return;
            }
            const auto connection = made.value();
            auto* outline = self->menuViewController();
            if (!outline)
                return;
            if (outline->defaultPreset)
                outline->defaultPreset->addConnection(connection);
            outline->listNetwork();
            const QString uniqueID = connection->uniqueID;
            outline->reloadDataSet([outline, uniqueID] { outline->selectItem(uniqueID); });
        });
    });
}

// Creates no window yet; each call of the factory makes a new controller without a parent, so its
// lifetime is up to the caller.
void CaptureDeviceSelectionWindowController::install()
{
    CaptureDeviceSelectionWindow::setFactory([] { return new CaptureDeviceSelectionWindowController; });
}
