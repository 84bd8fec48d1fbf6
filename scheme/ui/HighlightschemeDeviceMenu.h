#pragma once

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class iDeviceInformation;

// The menu of companion-device screens whose outline the scheme editor canvas shows: one submenu per device
// (iDeviceInformation::devices()), each with its "Landscape" and "Portrait" layout. The menu's own item carries
// the tag; a layout item carries its device and orientation in its data. Ticked items are checked, the others not
// checkable. Main thread only.
namespace HighlightschemeDeviceMenu {

constexpr int tag = 500;
inline constexpr const char* landscape = "landscape";
inline constexpr const char* portrait = "portrait";

// `chosen` gets the layout item with its tick as it was before the click.
QMenu* make(const QString& title, QWidget* parent, std::function<void(QAction* item)> chosen);
// The item carrying the tag in the menu bar of `window`, four levels deep; null without one.
QAction* find(const QWidget* window);
std::shared_ptr<iDeviceInformation> device(const QAction* item);
// "landscape" or "portrait"; empty for an item that is no layout.
QString orientation(const QAction* item);
// The item of the menu that holds `item`, or null at the top.
QAction* parentItem(const QAction* item);

// The outline a layout shows: the device's screen in the orientation, less the 25-point bar at its top.
QSizeF outline(const iDeviceInformation& device, const QString& orientation);
// Ticks or unticks the layout item, its device item and the device menu's own item.
void tick(QAction* layout, bool on);
// Choosing a layout item on a canvas of `window`: a ticked one is unticked and the stored device forgotten, and
// no outline is shown; any other unticks the whole device menu of the window, is stored as the last device and
// orientation ("HighlightschemeLastDevice", "HighlightschemeLastDeviceOrientation") and ticked. Answers the
// outline to show.
std::optional<QSizeF> choose(QAction* item, const QWidget* window);

} // namespace HighlightschemeDeviceMenu
