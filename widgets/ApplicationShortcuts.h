#pragma once

#include <QObject>

#include <functional>

// Quit, Open and Close from every window of the application. On Linux each window has its own menu bar, or none
// (the scheme editor's has no File ▸ Open or Quit, the preferences and the export queue have none): a Ctrl+Q,
// Ctrl+O or Ctrl+W that no shortcut of the window took reaches the application's command here; Ctrl+W closes the
// window in front, through its own close checks. A window whose own menu holds the command keeps it, since its
// shortcut takes the key first.
//
// The application delegate makes one at start-up and keeps it for the life of the process. Main thread only.
class ApplicationShortcuts : public QObject {
    Q_OBJECT
public:
    // Without commands: the shared document commands' open dialog and the application's quit (queued, as the menu
    // item's).
    explicit ApplicationShortcuts(std::function<void()> open = {}, std::function<void()> quit = {});
    ~ApplicationShortcuts() override;
    ApplicationShortcuts(const ApplicationShortcuts&) = delete;
    ApplicationShortcuts& operator=(const ApplicationShortcuts&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_open;
    std::function<void()> m_quit;
};
