#pragma once

#include <QObject>
#include <QtGlobal>

#include <vector>

class KeyDownHandler;
class QKeyEvent;
class QWidget;

// The application-wide watcher of key presses. Escape, Tab, Page Up and Page Down go to the active window's
// handler before the focused widget sees them: first to the window's content (the central widget of a main
// window) when that is a KeyDownHandler, else to the window itself when it is one; a key so handed over is
// consumed. Every other key, and every key while a text-entry widget has the focus (so that fields keep their
// Tab and Escape), follows its normal path.
//
// The application delegate makes one at start-up and keeps it for the life of the process. Construct it after
// the QApplication; without one nothing is installed and no key is steered. Main thread only.
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    KeyMonitor();
    ~KeyMonitor() override;
    KeyMonitor(const KeyMonitor&) = delete;
    KeyMonitor& operator=(const KeyMonitor&) = delete;

    // The Mac key codes that are steered: Escape, Tab, Page Up, Page Down.
    const std::vector<quint16>& forKeyCodes() const { return m_forKeyCodes; }
    bool isInstalled() const { return m_installed; }

    // Routes one key press of the active window; true when a handler took it.
    bool handleKeyDown(QKeyEvent& event);

    // The handler a steered key of `window` goes to, or none.
    static KeyDownHandler* handlerOfWindow(QWidget* window);
    // Whether `widget` takes typed text (line edits, text edits, spin boxes, editable combo boxes).
    static bool isTextEntry(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyDownHandler* routeFor(const QKeyEvent& event, QWidget* window, const QWidget* focus) const;

    std::vector<quint16> m_forKeyCodes;
    bool m_installed = false;
};
