#pragma once

#include <QString>

#include <functional>
#include <memory>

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

} // namespace HighlightschemeDeviceMenu
