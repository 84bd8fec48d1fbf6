#include "app/ui/ApplicationMenus.h"

#include "app/ui/HelpWindowController.h"
#include "cloud/HeskApi.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/UndoActionBinding.h"
#include "services/AnalyticsManager.h"
#include "subvideo/ui/SubVideoView.h"
#include "video/ui/PresentationMode.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <optional>

namespace {

QAction* applicationItem(
    QMenu* menu, const QString& name, const QString& title, std::function<void(ApplicationCommands&)> command)
{
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, [command = std::move(command)] {
        if (ApplicationCommands* application = ApplicationCommands::shared())
            command(*application);
    });
    return action;
}

void trackMenuClick(AnalyticsManager::Action action)
{
    AnalyticsManager::shared().track(
        AnalyticsManager::Event::buttonClicked(action, AnalyticsManager::ButtonLocation::menu));
}

// The document commands that usage statistics count, by their item's name.
std::optional<AnalyticsManager::Action> countedDocumentCommand(const QString& name)
{
    using Action = AnalyticsManager::Action;
    static const QHash<QString, Action> counted { { QStringLiteral("newDocument"), Action::createProject },
        { QStringLiteral("openDocument"), Action::openDocument },
        { QStringLiteral("startNewCapturingProject"), Action::startCapture },
        { QStringLiteral("openHighlightschemeBuilderWindow"), Action::createHighlightscheme },
        { QStringLiteral("openReportBuilder"), Action::createReport },
        { QStringLiteral("newStandalonePlaylist"), Action::createStandalonePlaylist } };
    const auto found = counted.constFind(name);
    if (found == counted.constEnd())
        return std::nullopt;
    return *found;
}

QAction* documentItem(
    QMenu* menu, const QString& name, const QString& title, std::function<void(DocumentCommands&)> command)
{
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    const std::optional<AnalyticsManager::Action> counted = countedDocumentCommand(name);
    QObject::connect(action, &QAction::triggered, menu, [command = std::move(command), counted] {
        if (counted)
            trackMenuClick(*counted);
        if (DocumentCommands* controller = DocumentCommands::shared())
            command(*controller);
    });
    return action;
}

// The review window in front (or else any shown one) goes to the second screen, as its own button does; without
// one the screen starts blank.
void togglePresentationMode()
{
    PresentationMode& presentation = PresentationMode::shared();
    if (presentation.isVisible()) {
        presentation.exit();
        return;
    }
    SubVideoView* shown = nullptr;
    if (QWidget* front = QApplication::activeWindow())
        shown = front->findChild<SubVideoView*>();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (shown)
            break;
        if (window->isVisible())
            shown = window->findChild<SubVideoView*>();
    }
    if (shown)
        shown->setPresentationMode(true);
    else
        presentation.enter();
}

} // namespace

QStringList ApplicationMenus::installedHelpBooks()
{
    QStringList books;
    for (HelpType type : { HelpType::Quorlane, HelpType::QorlRemote, HelpType::QorlWatch }) {
        // A book without its English manual has no window to open.
        if (HelpWindowController::helpPDFPath(type, QStringLiteral("en")))
            books.append(HelpWindowController::rawValue(type));
    }
    return books;
}

QMenu* ApplicationMenus::addHelpMenu(QMenuBar* bar)
{
    QMenu* help = bar->addMenu(localized("&Help", "Menu title"));
    help->setObjectName(QStringLiteral("helpMenu"));
    addHelpItems(help);
    return help;
}

void ApplicationMenus::addHelpItems(QMenu* menu)
{
    for (const QString& book : installedHelpBooks()) {
        const auto type = HelpWindowController::fromRawValue(book);
        QAction* item
            = applicationItem(menu, book, localized("%@ Help", "Menu item", HelpWindowController::displayName(*type)),
                [book](ApplicationCommands& application) {
                    trackMenuClick(AnalyticsManager::Action::help);
                    application.showHelp(book);
                });
        if (type == HelpType::Quorlane)
            item->setShortcut(QKeySequence::HelpContents);
    }
    menu->addSeparator();
    applicationItem(menu, QStringLiteral("showAutoUpdateWindow"), localized("Check for Updates…", "Menu item"),
        [](ApplicationCommands& application) { application.showAutoUpdateWindow(); });
    applicationItem(menu, QStringLiteral("showGeneralAgreement"), localized("General Conditions…", "Menu item"),
        [](ApplicationCommands& application) { application.showGeneralAgreement(); });
    applicationItem(menu, QStringLiteral("reportIssue"), localized("Report an Issue…", "Menu item"),
        [](ApplicationCommands& application) { application.reportIssue(); });
    QAction* about = applicationItem(menu, QStringLiteral("orderFrontStandardAboutPanel"),
        localized("About Quorlane", "Menu item"),
        [](ApplicationCommands& application) { application.showAboutWindow(); });
    about->setMenuRole(QAction::AboutRole);
}

void ApplicationMenus::addWindowItems(QMenu* menu)
{
    applicationItem(menu, QStringLiteral("showProgressWindow"), localized("Show video export progress", "Menu item"),
        [](ApplicationCommands& application) { application.showProgressWindow(); });
    applicationItem(menu, QStringLiteral("showAngleLayoutEditor"), localized("Angle Layout Editor…", "Menu item"),
        [](ApplicationCommands& application) { application.showAngleLayoutEditor(); });
    // The presented sub-video window's picture on the second screen.
    QAction* presentation = menu->addAction(localized("Presentation Mode", "Menu item"));
    presentation->setObjectName(QStringLiteral("togglePresentationMode"));
    presentation->setCheckable(true);
    presentation->setChecked(PresentationMode::shared().isVisible());
    QObject::connect(presentation, &QAction::triggered, presentation, [] { togglePresentationMode(); });
    QObject::connect(&PresentationMode::shared(), &PresentationMode::visibilityChanged, presentation,
        &QAction::setChecked);
}

void ApplicationMenus::addNewDocumentItems(QMenu* menu)
{
    documentItem(menu, QStringLiteral("openMultiProjectReportBuilder"),
        localized("New Multi-Project Report", "Menu item"),
        [](DocumentCommands& controller) { controller.openMultiProjectReportBuilder(); });
    documentItem(menu, QStringLiteral("newStandalonePlaylist"), localized("New Standalone Playlist…", "Menu item"),
        [](DocumentCommands& controller) { controller.newStandalonePlaylist(); });
    documentItem(menu, QStringLiteral("synergyImport"), localized("Import Synergy Export…", "Menu item"),
        [](DocumentCommands& controller) { controller.synergyImport(); });
    applicationItem(menu, QStringLiteral("combineProjects"), localized("Combine Projects…", "Menu item"),
        [](ApplicationCommands& application) { application.combineProjects(); });
    applicationItem(menu, QStringLiteral("convertSportsCodeToProject"),
        localized("Convert SportsCode Package to Project…", "Menu item"),
        [](ApplicationCommands& application) { application.convertSportsCode(false); });
    applicationItem(menu, QStringLiteral("convertSportsCodeToStandalonePlaylist"),
        localized("Convert SportsCode Package to Standalone Playlist…", "Menu item"),
        [](ApplicationCommands& application) { application.convertSportsCode(true); });
    QAction* download = menu->addAction(localized("Download project from Hestavel…", "Menu item"));
    download->setObjectName(QStringLiteral("downloadHeskAProject"));
    QObject::connect(download, &QAction::triggered, menu, [] { HeskApi::shared().showDownloadProjectWindow(); });
}

UndoActionBinding* ApplicationMenus::addUndoItems(QMenu* edit, QObject* owner)
{
    QAction* undo = edit->addAction(localized("Undo", "Menu item"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = edit->addAction(localized("Redo", "Menu item"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    return new UndoActionBinding(undo, redo, owner);
}

void ApplicationMenus::addFileItems(QMenu* menu)
{
    documentItem(menu, QStringLiteral("newDocument"), localized("&New Project…", "Menu item"),
        [](DocumentCommands& controller) { controller.newDocument(); })
        ->setShortcut(QKeySequence::New);
    documentItem(menu, QStringLiteral("openHighlightschemeBuilderWindow"),
        localized("New Highlight Scheme", "Menu item"),
        [](DocumentCommands& controller) { controller.openHighlightschemeBuilder(); });
    addNewDocumentItems(menu);
    documentItem(menu, QStringLiteral("openDocument"), localized("&Open…", "Menu item"),
        [](DocumentCommands& controller) { controller.openDocument(); })
        ->setShortcut(QKeySequence::Open);
    QMenu* recent = menu->addMenu(localized("Open Recent", "Menu item"));
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] {
        recent->clear();
        const QStringList urls = DocumentController::shared().recentDocumentUrls();
        for (const QString& url : urls) {
            QAction* item = recent->addAction(QFileInfo(url).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
            item->setObjectName(QStringLiteral("recentDocument"));
            item->setToolTip(url);
            QObject::connect(item, &QAction::triggered, recent, [url] {
                if (DocumentCommands* controller = DocumentCommands::shared())
                    controller->openDocumentsAndShow({ url });
            });
        }
        if (!urls.isEmpty())
            recent->addSeparator();
        QAction* clear = recent->addAction(localized("Clear Menu", "Menu item"));
        clear->setObjectName(QStringLiteral("clearRecentDocuments"));
        clear->setEnabled(!urls.isEmpty());
        QObject::connect(clear, &QAction::triggered, recent, [] { DocumentController::shared().clearRecentDocuments(); });
    });
}

QMenu* ApplicationMenus::startWindowMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("applicationMenu"));
    documentItem(menu, QStringLiteral("newDocument"), localized("New Project…", "Menu item"),
        [](DocumentCommands& controller) { controller.newDocument(); });
    documentItem(menu, QStringLiteral("startNewCapturingProject"), localized("New Capture…", "Menu item"),
        [](DocumentCommands& controller) { controller.startNewCapturingProject(); });
    documentItem(menu, QStringLiteral("openHighlightschemeBuilderWindow"),
        localized("New Highlight Scheme", "Menu item"),
        [](DocumentCommands& controller) { controller.openHighlightschemeBuilder(); });
    documentItem(menu, QStringLiteral("openReportBuilder"), localized("New Report", "Menu item"),
        [](DocumentCommands& controller) { controller.openReportBuilder(); });
    addNewDocumentItems(menu);
    documentItem(menu, QStringLiteral("openDocument"), localized("Open…", "Menu item"),
        [](DocumentCommands& controller) { controller.openDocument(); });
    menu->addSeparator();
    addWindowItems(menu);
    menu->addSeparator();
    addHelpItems(menu);
    menu->addSeparator();
    QAction* preferences
        = applicationItem(menu, QStringLiteral("showPreferencesWindow"), localized("Preferences…", "Menu item"),
            [](ApplicationCommands& application) { application.showPreferencesWindow(); });
    preferences->setMenuRole(QAction::PreferencesRole);
    QAction* quit = menu->addAction(localized("Quit Quorlane", "Menu item that quits the application"));
    quit->setObjectName(QStringLiteral("terminate"));
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
    return menu;
}
