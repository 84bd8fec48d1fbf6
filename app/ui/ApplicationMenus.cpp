#include "app/ui/ApplicationMenus.h"

#include "app/ui/HelpWindowController.h"
#include "cloud/HeskApi.h"
#include "platform/Localized.h"
#include "video/ui/PresentationMode.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>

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

QAction* documentItem(
    QMenu* menu, const QString& name, const QString& title, std::function<void(DocumentCommands&)> command)
{
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, [command = std::move(command)] {
        if (DocumentCommands* controller = DocumentCommands::shared())
            command(*controller);
    });
    return action;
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
                [book](ApplicationCommands& application) { application.showHelp(book); });
        if (type == HelpType::Quorlane)
            item->setShortcut(QKeySequence::HelpContents);
    }
    menu->addSeparator();
    applicationItem(menu, QStringLiteral("showAutoUpdateWindow"), localized("Check for Updates…", "Menu item"),
        [](ApplicationCommands& application) { application.showAutoUpdateWindow(); });
    applicationItem(menu, QStringLiteral("showGeneralAgreement"), localized("General Conditions…", "Menu item"),
        [](ApplicationCommands& application) { application.showGeneralAgreement(); });
    QAction* about = applicationItem(menu, QStringLiteral("orderFrontStandardAboutPanel"),
        localized("About Quorlane", "Menu item"),
        [](ApplicationCommands& application) { application.showAboutWindow(); });
    about->setMenuRole(QAction::AboutRole);
}

void ApplicationMenus::addWindowItems(QMenu* menu)
{
    applicationItem(menu, QStringLiteral("showProgressWindow"), localized("Show video export progress", "Menu item"),
        [](ApplicationCommands& application) { application.showProgressWindow(); });
    // The presented sub-video window's picture on the second screen.
    QAction* presentation = menu->addAction(localized("Presentation Mode", "Menu item"));
    presentation->setObjectName(QStringLiteral("togglePresentationMode"));
    presentation->setCheckable(true);
    presentation->setChecked(PresentationMode::shared().isVisible());
    QObject::connect(presentation, &QAction::triggered, presentation, [] { PresentationMode::shared().toggle(); });
    QObject::connect(
        &PresentationMode::shared(), &PresentationMode::visibilityChanged, presentation, &QAction::setChecked);
}

void ApplicationMenus::addNewDocumentItems(QMenu* menu)
{
    documentItem(menu, QStringLiteral("newStandalonePlaylist"), localized("New Standalone Playlist…", "Menu item"),
        [](DocumentCommands& controller) { controller.newStandalonePlaylist(); });
    documentItem(menu, QStringLiteral("synergyImport"), localized("Import Synergy Export…", "Menu item"),
        [](DocumentCommands& controller) { controller.synergyImport(); });
    QAction* download = menu->addAction(localized("Download project from Hestavel…", "Menu item"));
    download->setObjectName(QStringLiteral("downloadHeskAProject"));
    QObject::connect(download, &QAction::triggered, menu, [] { HeskApi::shared().showDownloadProjectWindow(); });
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
