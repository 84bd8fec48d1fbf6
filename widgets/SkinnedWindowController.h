#pragma once

#include "platform/NotificationCenter.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

// Base of the application's window controllers. It owns one top-level window and, once the window is set:
// gives it the current skin's palette and repaints it on every "AppearanceSkinChange"; saves and restores its
// frame in UserDefaults::standard() under the window's frame name followed by "AutoSave" (not in visual-testing
// mode, where a preset size for the controller's class fixes the window's size instead); writes a log line
// with the controller's class name when the window loads and closes.
//
// Subclasses build their window in their constructor and hand it to setWindow (the step the platform calls
// "window did load"), then do the rest of their set-up in windowDidLoad. Main thread only, except
// showWindowOnMain.
class SkinnedWindowController : public QObject {
    Q_OBJECT
public:
    // `frameName` is the window's own frame name; the frame is kept under frameName + "AutoSave".
    explicit SkinnedWindowController(const QString& frameName = {}, QObject* parent = nullptr);
    ~SkinnedWindowController() override;

    QWidget* window() const { return m_window; }
    // The controller whose window `window` is; null for a window no controller owns.
    static SkinnedWindowController* of(const QWidget* window);
    // Takes ownership of a top-level window, loads it as described above and calls windowDidLoad.
    void setWindow(QWidget* window);

    // The key under which the frame is saved; empty in visual-testing mode with a preset size, or without a
    // window.
    QString frameAutosaveName() const { return m_frameAutosaveName; }
    static QString frameDefaultsKey(const QString& autosaveName);

    // Shows the window and brings it to the front. The first time, the window is fitted into the available area
    // of its screen (over its opener, setOpensOverOpener) and moved down and right off another shown window of the
    // same frame name that it would cover.
    // While the window manager frames and places it, its whole frame is kept in that area.
    virtual void showWindow();
    // Shows the window later on the main thread; callable from any thread.
    virtual void showWindowOnMain();
    // Ends the sheet when the window is one (its completion receives ModalResponse::stop), else closes it.
    virtual void closeWindow();
    // Sets the window's content size to the preset of the controller's class in visual-testing mode.
    virtual void applyVisualTestingSize();
    // Gives the window the current skin's palette and repaints it.
    virtual void setWindowColor();

    // Shows the window as a sheet (window-modal, attached) on `parentWindow`. `completion` receives the answer
    // given to endSheet.
    void beginSheet(QWidget* parentWindow, std::function<void(int response)> completion = {});
    void endSheet(int response);
    bool isSheet() const;
    // Escape that no control of the window took cancels a sheet always, and closes the window when this is
    // set (panels such as About and the preferences; never a document window).
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }
    // The first time it is shown without a saved frame, the window opens centred over the active window, the one
    // it is opened from (small windows such as the cloud login and Quick View).
    void setOpensOverOpener(bool over) { m_opensOverOpener = over; }

    // The class name used in log lines and visual-test presets.
    QString className() const;

protected:
    virtual void windowDidLoad() { }
    // Asked before the window closes; false keeps it open.
    virtual bool windowShouldClose() { return true; }
    // The window is about to close. Subclasses let go of what their window used, then call the base.
    virtual void windowWillClose();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFrame();
    void restoreFrame();
    void placeOnScreen();
    void watchPlacement();
    void fitWhileSettling();

    QString m_frameName;
    QString m_frameAutosaveName;
    QPointer<QWidget> m_window;
    ObserverToken m_skinObserver;
    std::function<void(int)> m_sheetCompletion;
    bool m_isSheet = false;
    bool m_closesOnEscape = false;
    bool m_opensOverOpener = false;
    bool m_restoring = false;
    bool m_placed = false;
    bool m_frameRestored = false;
    // Since the window was last shown: the corrections made, and its frame's margins and place at the last look.
    int m_settleFits = 0;
    std::optional<std::pair<QMargins, QPoint>> m_seenFrame;
};
