/*
 * Lets the user pick project packages in a folder panel and hands two or more of them to the
 * combine window, which is made once and then reused. The panel does not block: its answer arrives
 * later in the finished handler, which filters the choice and goes on to showCombineProjects.
 */
#include "app/AppDelegate.h"

#include "app/SportsCodeImportCommand.h"
#include "app/ui/CombineProjectsWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>

void AppDelegate::combineProjects()
{
    // Packages are folders: the panel lists them as directories, and several may be chosen.
    auto* panel = new QFileDialog(
        QApplication::activeWindow(), localized("Select the projects to combine", "combine projects open panel"));
    panel->setObjectName(QStringLiteral("combineProjectsPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog is required: the list and tree views looked up below by object name are
    // children of that dialog only, and Directory mode by itself selects a single folder.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setNameFilter(QStringLiteral("*.") + QString::fromLatin1(ProjectDocument::packageExtension));
    for (auto* view : panel->findChildren<QAbstractItemView*>(QStringLiteral("listView"))
            + panel->findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::documents));
    QPointer<AppDelegate> guarded(this);
    connect(panel, &QFileDialog::finished, this, [guarded, panel](int result) {
        if (!guarded || result != QDialog::Accepted)
            return;
        QStringList chosen;
        // Directory mode can return a folder of any name, so the extension is checked here. Three
        // chosen folders with one lacking it leave two, which is enough; two with one lacking it
        // leave one, which brings the alert.
        for (const QString& path : panel->selectedFiles()) {
            if (path.endsWith(QStringLiteral(".") + QString::fromLatin1(ProjectDocument::packageExtension)))
                chosen.append(path);
        }
        if (chosen.size() < 2) {
            Functions::runModalAlert(localized("Select at least two projects to combine.", "combine projects"),
                { localized("Ok", "default ok button") }, AlertStyle::informational);
            return;
        }
        guarded->showCombineProjects(chosen);
    });
    panel->open();
}

void AppDelegate::showCombineProjects(const QStringList& urls)
{
    if (!m_combineProjectsWindowController) {
        m_combineProjectsWindowController = std::make_unique<CombineProjectsWindowController>();
    } else {
        // A reused window is closed and reset before the new paths are set, so nothing of the
        // previous run mixes with them.
        m_combineProjectsWindowController->closeWindow();
        m_combineProjectsWindowController->resetState();
    }
    m_combineProjectsWindowController->setUrls(urls);
    m_combineProjectsWindowController->showWindow();
}

void AppDelegate::convertSportsCode(bool standalone)
{
    SportsCodeImportCommand::run(standalone);
}
