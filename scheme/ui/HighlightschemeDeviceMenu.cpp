/*
 * Builds the device menu and carries out a choice in it, keeping no state of its own: each layout
 * action holds its encoded device and orientation, and the ticks live on the actions. A click
 * reaches the callback given to make() with the earlier tick restored, and choose() reads that
 * tick to decide between switching off and switching over. choose() finds the window's menu by its
 * tag, clears it, stores the new choice in the preferences and returns the outline to show.
 */
#include "scheme/ui/HighlightschemeDeviceMenu.h"

#include "platform/KeyedCoding.h"
#include "platform/Localized.h"
#include "remote/iDeviceInformation.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariantMap>

namespace HighlightschemeDeviceMenu {

namespace {

const QString deviceKey = QStringLiteral("device");
const QString orientationKey = QStringLiteral("orientation");

// Looks through one whole level before going into submenus. The depth counts the given list as a
// level: with 4, a menu bar's own items are the first and three levels of menus below them are
// searched.
QAction* withTag(const QList<QAction*>& actions, int depth)
{
    for (QAction* action : actions) {
        const QVariant value = action->property(Functions::menuItemTagProperty);
        if (value.isValid() && value.toInt() == tag)
            return action;
    }
    if (depth <= 1)
        return nullptr;
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) {
            if (QAction* found = withTag(menu->actions(), depth - 1))
                return found;
        }
    }
    return nullptr;
}

void setTicked(QAction* item, bool on)
{
    // Null is accepted because parentItem() answers null at the top, and tick() passes that on
    // unchecked.
    if (!item)
        return;
    // Unticked items are not checkable, so that menus show no empty boxes.
    if (on)
        item->setCheckable(true);
    // A tick is set after the item became checkable and cleared before it stops being so, which
    // keeps both changes on a checkable item.
    item->setChecked(on);
    item->setCheckable(on);
}

void untickAll(QAction* deviceMenu)
{
    setTicked(deviceMenu, false);
    QMenu* devices = deviceMenu ? deviceMenu->menu() : nullptr;
    if (!devices)
        return;
    for (QAction* device : devices->actions()) {
        if (device->isSeparator())
            continue;
        setTicked(device, false);
        if (QMenu* layouts = device->menu()) {
            for (QAction* layout : layouts->actions())
                setTicked(layout, false);
        }
    }
}

} // namespace

QMenu* make(const QString& title, QWidget* parent, std::function<void(QAction* item)> chosen)
{
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(QStringLiteral("deviceBoundsMenu"));
    menu->menuAction()->setProperty(Functions::menuItemTagProperty, tag);
    iDeviceInformation::registerKeyedClass();
    for (const auto& device : iDeviceInformation::devices()) {
        QMenu* layouts = menu->addMenu(device->displayName());
        const std::pair<QString, const char*> entries[] = {
            { localized("Landscape", "device bounds menu"), landscape },
            { localized("Portrait", "device bounds menu"), portrait },
        };
        for (const auto& [text, orientation] : entries) {
            QAction* item = layouts->addAction(text);
            item->setData(QVariantMap {
                { deviceKey, KeyedCoding::toVariant(device) },
                { orientationKey, QString::fromLatin1(orientation) },
            });
            // Traced for both cases: an unticked item is not checkable, so it stays unchecked and
            // choose() ticks it. A ticked one is checkable, gets back the tick the click removed,
            // and choose() then unticks it. The item is also the connection's context, so the
            // captured pointer cannot outlive it.
            QObject::connect(item, &QAction::triggered, item, [item, chosen] {
                // Only a ticked item is checkable (so that the others show no empty box), and Qt has just cleared
                // its tick: the choice goes by the tick before the click.
                item->setChecked(item->isCheckable());
                if (chosen)
                    chosen(item);
            });
        }
    }
    return menu;
}

QAction* find(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (QAction* found = withTag(bar->actions(), 4))
            return found;
    }
    return nullptr;
}

std::shared_ptr<iDeviceInformation> device(const QAction* item)
{
    if (!item)
        return nullptr;
    return KeyedCoding::fromVariantAs<iDeviceInformation>(item->data().toMap().value(deviceKey));
}

QString orientation(const QAction* item)
{
    if (!item)
        return {};
    const QVariant value = item->data().toMap().value(orientationKey);
    // An action without layout data yields an invalid value here and so an empty string, which
    // choose() takes as no layout.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QAction* parentItem(const QAction* item)
{
    if (!item)
        return nullptr;
    for (QObject* holder : item->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        // A submenu's own action is passed over, so the walk leads up to the holder and not back
        // to the same item. A menu bar is no QMenu, so an item placed directly in it has no parent
        // here.
        if (menu && menu->menuAction() != item)
            return menu->menuAction();
    }
    return nullptr;
}

QSizeF outline(const iDeviceInformation& device, const QString& orientation)
{
    constexpr double deviceBarHeight = 25;
    // Only the height shrinks: a size of 1024 by 768 gives an outline of 1024 by 743.
    const QSizeF size = device.size(orientation);
    return QSizeF(size.width(), size.height() - deviceBarHeight);
}

void tick(QAction* layout, bool on)
{
    QAction* device = parentItem(layout);
    setTicked(layout, on);
    setTicked(device, on);
    setTicked(parentItem(device), on);
}

std::optional<QSizeF> choose(QAction* item, const QWidget* window)
{
    using Keys = PreferenceIdentifier::Highlight;
    // Both preferences are emptied together, so no orientation is left behind without its device.
    if (item && item->isChecked()) {
        tick(item, false);
        Preferences::set(QString::fromLatin1(Keys::HighlightschemeLastDevice), QString());
        Preferences::set(QString::fromLatin1(Keys::HighlightschemeLastDeviceOrientation), QString());
        return std::nullopt;
    }
    // Clearing comes before the new tick, as at most one layout may stay ticked. A window without
    // the menu gives null, which untickAll() accepts.
    untickAll(find(window));
    const auto chosen = device(item);
    const QString layout = orientation(item);
    // An item without device or orientation ends here: the menu is already cleared, but the stored
    // preferences keep their values.
    if (!chosen || layout.isEmpty())
        return std::nullopt;
    Preferences::set(QString::fromLatin1(Keys::HighlightschemeLastDevice), KeyedCoding::toVariant(chosen));
    Preferences::set(QString::fromLatin1(Keys::HighlightschemeLastDeviceOrientation), layout);
    tick(item, true);
    return outline(*chosen, layout);
}

} // namespace HighlightschemeDeviceMenu
