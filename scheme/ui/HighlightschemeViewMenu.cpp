// The canvas's context menu, the commands that arrange the selection and the companion-device outline.

#include "scheme/ui/HighlightschemeView.h"

#include "platform/Localized.h"
#include "remote/iDeviceInformation.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeArrange.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>

// The menu that menuForPoint built last, whether it was shown or not.
QMenu* HighlightschemeView::requestedMenu() const
{
    return m_requestedMenu.data();
}

// Builds the menu without showing it, or returns null when there is nothing to act on. A button
// under the point is selected only if the selection was empty; an existing selection stays as it
// is, even when the click lands outside it.
QMenu* HighlightschemeView::menuForPoint(const QPointF& point)
{
    auto scheme = highlightscheme();
    if (!scheme || !parentWidget())
        return nullptr;
    const auto under = scheme->buttonAtPoint(point);
    if (scheme->selectedHighlightButtons().empty() && under)
        under->setSelected(true);
    // Read again on purpose: the line above may just have selected the button under the point.
    if (scheme->selectedHighlightButtons().empty())
        return nullptr;

    // The previous menu is kept after closing and goes only when the next is requested.
    // deleteLater postpones this to the event loop, so a menu still handling an event is not
    // destroyed under it.
    if (m_requestedMenu)
        m_requestedMenu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("highlightschemeContextMenu"));
    // Ties a title to a member function without arguments; the title is also the key for the
    // translation.
    const auto add = [this, menu](const char* title, void (HighlightschemeView::*command)()) {
        QAction* item = menu->addAction(localized(title, "highlightscheme context menu"));
        connect(item, &QAction::triggered, this, command);
        return item;
    };
    add("Move to top", &HighlightschemeView::moveButtonTop);
    add("Move up", &HighlightschemeView::moveButtonUp);
    add("Move down", &HighlightschemeView::moveButtonDown);
    add("Move to bottom", &HighlightschemeView::moveButtonBottom);
    menu->addSeparator();
    add("Align horizontal", &HighlightschemeView::alignHorizontal);
    add("Align vertical", &HighlightschemeView::alignVertical);
    add("Seperate horizontal", &HighlightschemeView::seperateHorizontal);
    add("Seperate vertical", &HighlightschemeView::seperateVertical);
    // The size offered is that of the button under the point, which need not belong to the
    // selection. With A and B selected and a click on C, the command gives A and B the size of C.
    if (under) {
        menu->addSeparator();
        const QSizeF size = under->size();
        // The title shows whole numbers cut off rather than rounded: 120.7 by 80.2 reads 120x80.
        // Without trunc the formatting would round the width to 121.
        QAction* resize = menu->addAction(
            localized("Resize all selected buttons to %@x%@", "highlightscheme context menu, args = width, height",
                QString::number(std::trunc(size.width()), 'f', 0), QString::number(std::trunc(size.height()), 'f', 0)));
        resize->setData(size);
        // The size is captured by value, so the command applies exactly what was measured when the
        // menu was built, fractions included, even if that button changes before the click.
        connect(resize, &QAction::triggered, this, [this, size] { resizeAllButtons(size); });
    }
    menu->addSeparator();
    add("Duplicate", &HighlightschemeView::duplicateSelectedButtons);
    add("Create exclusive active triggers", &HighlightschemeView::exclusiveActiveTriggers);
    m_requestedMenu = menu;
    // Needed since the button under the point may have become selected above.
    refresh(false);
    return menu;
}

// Takes the point in widget coordinates for finding the button and in screen coordinates for
// placing the menu. popup returns at once, so the menu has to outlive this handler, which is why
// menuForPoint keeps it.
void HighlightschemeView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPoint(event->pos());
    if (!menu || menu->actions().isEmpty())
        return;
    menu->popup(event->globalPos());
    event->accept();
}

// The shared ending of the arranging commands: inspectors are told first, then the canvas is
// refreshed.
void HighlightschemeView::arranged()
{
    postUpdateInspectors();
    refresh(true);
}

// This and the commands below follow one pattern: fetch the board, let it or
// HighlightschemeArrange change the selection, then call arranged. Without a board they do
// nothing, so they may be triggered at any time.
void HighlightschemeView::moveButtonTop()
{
    if (auto scheme = highlightscheme()) {
        scheme->moveSelectedButtonToTop();
        arranged();
    }
}

void HighlightschemeView::moveButtonUp()
{
    if (auto scheme = highlightscheme()) {
        scheme->moveSelectedButtonUp();
        arranged();
    }
}

void HighlightschemeView::moveButtonDown()
{
    if (auto scheme = highlightscheme()) {
        scheme->moveSelectedButtonDown();
        arranged();
    }
}

void HighlightschemeView::moveButtonBottom()
{
    if (auto scheme = highlightscheme()) {
        scheme->moveSelectedButtonToBottom();
        arranged();
    }
}

void HighlightschemeView::alignHorizontal()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::alignSelectedButtons(*scheme, HighlightschemeArrange::Axis::horizontal);
        arranged();
    }
}

void HighlightschemeView::alignVertical()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::alignSelectedButtons(*scheme, HighlightschemeArrange::Axis::vertical);
        arranged();
    }
}

void HighlightschemeView::seperateHorizontal()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::separateSelectedButtons(*scheme, HighlightschemeArrange::Axis::horizontal);
        arranged();
    }
}

void HighlightschemeView::seperateVertical()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::separateSelectedButtons(*scheme, HighlightschemeArrange::Axis::vertical);
        arranged();
    }
}

// Also reached from the context menu, whose item passes the size it captured.
void HighlightschemeView::resizeAllButtons(const QSizeF& size)
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::resizeSelectedButtons(*scheme, size);
        arranged();
    }
}

void HighlightschemeView::exclusiveActiveTriggers()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::createExclusiveActiveTriggers(*scheme);
        arranged();
    }
}

// The work lies in HighlightschemeArrange; the view only makes sure that inspectors and canvas
// follow.
void HighlightschemeView::duplicateSelectedButtons()
{
    if (auto scheme = highlightscheme()) {
        HighlightschemeArrange::duplicateSelection(*scheme);
        arranged();
    }
}

// --- device outline

void HighlightschemeView::setDeviceBounds(QAction* item)
{
    m_iDeviceBounds = HighlightschemeDeviceMenu::choose(item, window());
    refresh(false);
}

// Brings back the outline chosen last by finding its entry in the device menu. The window's device
// menu has to exist and be filled by then; otherwise the method returns and leaves the outline as
// it was.
void HighlightschemeView::restoreDeviceBounds()
{
    using Keys = PreferenceIdentifier::Highlight;
    // Registration comes before decoding, because the archived object can only be turned back into
    // its class once that class is known.
    iDeviceInformation::registerKeyedClass();
    const auto stored
        = KeyedCoding::fromVariantAs<iDeviceInformation>(Preferences::get(Keys::HighlightschemeLastDevice, QVariant()));
    const QString orientation = Preferences::getString(Keys::HighlightschemeLastDeviceOrientation, QString());
    // Device and orientation are needed together; with either missing there is nothing to look
    // for.
    if (!stored || orientation.isEmpty())
        return;
    QAction* deviceMenu = HighlightschemeDeviceMenu::find(window());
    QMenu* devices = deviceMenu ? deviceMenu->menu() : nullptr;
    if (!devices)
        return;
    // Matched by the items' data rather than their (translated) titles; the last match wins.
    for (QAction* device : devices->actions()) {
        // Two levels are walked: devices, and below each its layouts. Entries without a submenu,
        // such as separators, are passed over.
        QMenu* layouts = device->menu();
        if (!layouts)
            continue;
        for (QAction* layout : layouts->actions()) {
            // The stored orientation is lowered before comparing, so a stored Landscape matches an
            // item whose orientation reads landscape. The device must match by display name as
            // well.
            const auto candidate = HighlightschemeDeviceMenu::device(layout);
            if (!candidate || candidate->displayName() != stored->displayName()
                || HighlightschemeDeviceMenu::orientation(layout) != orientation.toLower())
                continue;
            HighlightschemeDeviceMenu::tick(layout, true);
            // Drawn from the stored device, not from the menu's candidate; the candidate only
            // served to find the item to tick.
            m_iDeviceBounds = HighlightschemeDeviceMenu::outline(*stored, orientation.toLower());
        }
    }
    if (m_iDeviceBounds)
        refresh(false);
}
