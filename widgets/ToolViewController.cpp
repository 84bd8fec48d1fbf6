/*
 * Forwards the pane's appearing, its keys and its mouse presses to the widget that fills it,
 * looking that widget up again for each event, so no pointer to it is kept here.
 */
#include "widgets/ToolViewController.h"

#include "platform/Localized.h"

#include <QMouseEvent>

ToolViewController::ToolViewController(QWidget* parent)
    : PaneContainer(QStringLiteral("toolPane"), localized("Highlight schemes and playlists", "tool pane"), parent)
{
}

ToolViewController::~ToolViewController() = default;

ToolViewInterface* ToolViewController::toolViewInterface() const
{
    // Casts across from QWidget to an unrelated interface; null for an empty pane or a widget
    // lacking it, hence the callers' tests.
    return dynamic_cast<ToolViewInterface*>(toolView());
}

void ToolViewController::viewDidAppear()
{
    if (ToolViewInterface* view = toolViewInterface())
        view->rebuildMenu();
}

bool ToolViewController::handleKeyDown(QKeyEvent& event)
{
    ToolViewInterface* view = toolViewInterface();
    return view && view->handleKeyDown(event);
}

void ToolViewController::mousePressEvent(QMouseEvent* event)
{
    // A click beside the controls of the pane clears the selection of a shown playlist.
    if (ToolViewInterface* view = toolViewInterface())
        view->deselectSelectedPlaylistRows();
    PaneContainer::mousePressEvent(event);
}
