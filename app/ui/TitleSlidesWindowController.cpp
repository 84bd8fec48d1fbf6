/*
 * Builds the title-slide window, a toolbar above a splitter with the preset list, the canvas and
 * the inspector, and registers how the playlist view opens it. The panes are not kept in fields:
 * the accessors find them by their place in the splitter, so the order in which the constructor
 * adds them is a rule the rest depends on. Toolbar actions call the controller's methods directly,
 * and those working on presets reach the list through menuViewController. After install has run,
 * the first request creates the one controller and later requests show it again.
 */
#include "app/ui/TitleSlidesWindowController.h"

#include "platform/Localized.h"
#include "playlist/ui/PlaylistViewController.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TitleSlidesWindowController::TitleSlidesWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("TitleSlides"), parent)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("TitleSlidesWindow"));
    // Closing the window must not delete it, as the same controller shows it again on the next
    // request.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(localized("Title Slides", "title slide preset window"));
    auto* toolbar = new QToolBar(window);
    toolbar->setObjectName(QStringLiteral("titleSlidesToolbar"));
    // The references captured here are used during the constructor alone; the connection itself
    // keeps just the controller and the method pointer.
    const auto command = [&](const char* name, const QString& title, void (TitleSlidesWindowController::*run)()) {
        QAction* action = toolbar->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, run);
    };
    command("toggleToolbar", localized("Presets", "title slide window: show or hide the preset list"),
        &TitleSlidesWindowController::toggleToolbar);
    command("addPreset", localized("Add Preset", "title slide window"), &TitleSlidesWindowController::addPreset);
    command("importLayout", localized("Import", "title slide window: import a preset file"),
        &TitleSlidesWindowController::importLayout);
    command("exportLayout", localized("Export", "title slide window: export a preset file"),
        &TitleSlidesWindowController::exportLayout);
    command("toggleInspector", localized("Inspector", "title slide window: show or hide the inspector"),
        &TitleSlidesWindowController::toggleInspector);
    m_split = new QSplitter(Qt::Horizontal);
    m_split->setObjectName(QString::fromLatin1(InterfaceIdentifier::Storyboard::titleSlides));
    m_split->setChildrenCollapsible(true);
    auto* menu = new TitleSlidesMenuViewController;
    auto* canvas = new TitleSlidesMainViewController;
    auto* inspector = new TitleSlidesInspectorViewController;
    // The positions 0, 1 and 2 are what the three accessors below and the indices in
    // toggleInspector rely on.
    m_split->addWidget(menu);
    m_split->addWidget(canvas);
    m_split->addWidget(inspector);
    m_split->setStretchFactor(0, 0);
    // The canvas alone stretches, so widening the window leaves the list and the inspector at
    // their widths. The starting sizes, 240 + 800 + 280, make up the 1320 the window is given.
    m_split->setStretchFactor(1, 1);
    m_split->setStretchFactor(2, 0);
    m_split->setSizes({ 240, 800, 280 });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_split, 1);
    window->resize(1320, 640);
    setWindow(window);
    // Comes after setWindow because it asks the controller for its window; `this->` is needed
    // since the local variable hides the method.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Design title slides"));
}

TitleSlidesWindowController::~TitleSlidesWindowController() = default;

void TitleSlidesWindowController::install()
{
    PlaylistViewController::installPresetManager([] {
        // Shared by all requests. It turns null when the controller is deleted, so a later request
        // would build a new one instead of using a dangling pointer.
        static QPointer<TitleSlidesWindowController> manager;
        if (!manager) {
            // Not a child of the application object: its widgets must go before the application's own parts do,
            // which a child's deletion at the very end of the application's destructor comes too late for.
            manager = new TitleSlidesWindowController();
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, manager.data(),
                &QObject::deleteLater);
        }
        manager->showWindow();
    });
}

// Null when the place is empty or holds another type; callers test for it and then do nothing.
TitleSlidesMenuViewController* TitleSlidesWindowController::menuViewController() const
{
    return m_split->count() > 0 ? qobject_cast<TitleSlidesMenuViewController*>(m_split->widget(0)) : nullptr;
}

TitleSlidesMainViewController* TitleSlidesWindowController::mainViewController() const
{
    return m_split->count() > 1 ? qobject_cast<TitleSlidesMainViewController*>(m_split->widget(1)) : nullptr;
}

TitleSlidesInspectorViewController* TitleSlidesWindowController::inspectorViewController() const
{
    return m_split->count() > 2 ? qobject_cast<TitleSlidesInspectorViewController*>(m_split->widget(2)) : nullptr;
}

// Moves width between canvas and inspector and leaves the list alone. From 240, 800, 280 it goes
// to 240, 1080, 0; back again, with a size hint below 260, to 240, 820, 260. An inspector dragged
// shut counts as collapsed too, and reopening does not restore its earlier width.
void TitleSlidesWindowController::toggleInspector()
{
    TitleSlidesInspectorViewController* inspector = inspectorViewController();
    if (!inspector)
        return;
    QList<int> sizes = m_split->sizes();
    const bool collapsed = sizes.value(2) == 0;
    const int width = collapsed ? std::max(inspector->sizeHint().width(), 260) : 0;
    // Must precede the next line, as it needs the inspector's old width. The lower bound matters
    // for a narrow canvas: 100 + 0 - 260 would be negative.
    sizes[1] = std::max(0, sizes[1] + sizes[2] - width);
    sizes[2] = width;
    m_split->setSizes(sizes);
}

// Acts on the preset list, not on the toolbar. It hides the widget instead of setting its width to
// 0, and the splitter shares out the space.
void TitleSlidesWindowController::toggleToolbar()
{
    if (auto* menu = menuViewController())
        menu->setVisible(!menu->isVisible());
}
