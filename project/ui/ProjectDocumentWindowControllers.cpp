// The project's windows: making and showing the project window with what was open the last time, and the
// question before an edited project closes.

#include "project/ProjectDocument.h"

#include "app/ui/MainWindowController.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ToolPane.h"
#include "services/Logging.h"

#include <QFileInfo>

namespace {

// The paths of a stored list whose files still exist, in order.
QStringList existingPaths(const QVariant& stored)
{
    QStringList kept;
    for (const QVariant& entry : stored.toList()) {
        const QString path = entry.toString();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            kept << path;
    }
    return kept;
}

} // namespace

void ProjectDocument::makeWindowControllers()
{
    if (isLoadingForExternalUse())
        return;
    addWindowController(new MainWindowController(this));

    // The tagging boards that were open, as far as their files still exist.
    const QString schemesKey = QStringLiteral("highlightschemes");
    const QVariant storedSchemes = setting(schemesKey);
    const QStringList schemes = existingPaths(storedSchemes);
    auto* tools = dynamic_cast<ToolPane*>(toolView());
    for (const QString& path : schemes) {
        if (!tools)
            break;
        logInternal(QString::fromLatin1(toolView()->metaObject()->className()),
            QStringLiteral("loadHighlightscheme(url:initialLoad:)"));
        tools->addHighlightschemeTab(path, true);
    }
    if (schemes.size() < storedSchemes.toList().size())
        changeSettings([&](QVariantMap& settings) { settings.insert(schemesKey, schemes); });
    const QVariant lastScheme = setting(QStringLiteral("lasthighlightscheme"));
    if (tools && lastScheme.typeId() == QMetaType::QString)
        tools->activateHighlightscheme(lastScheme.toString(), true);

    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::openDocumentsChanges));
}

void ProjectDocument::showWindows()
{
    for (QObject* controller : windowControllers()) {
        if (auto* window = qobject_cast<SkinnedWindowController*>(controller))
            window->showWindow();
    }
}

void ProjectDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    MainWindowController* controller = mainWindowController();
    if (!controller) {
        Document::canClose(std::move(completion));
        return;
    }
    controller->askToSaveChanges(std::move(completion));
}
