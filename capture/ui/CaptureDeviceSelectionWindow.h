#pragma once

#include "capture/CaptureHandOver.h"

#include <QPointer>

#include <functional>
#include <memory>

class CaptureDeviceSelectionMainViewController;
class CaptureDeviceSelectionMenuViewController;
class Document;
class QObject;
class QWidget;

// What the capture setup needs of its window's controller, which the application makes (it lives above this
// folder): the window and its two halves.
class CaptureSetupWindowController {
public:
    virtual ~CaptureSetupWindowController() = default;
    virtual QObject* controllerObject() = 0;
    virtual QWidget* setupWindow() const = 0;
    // Shows the window placed wholly on its screen, raised and active.
    virtual void showSetupWindow() = 0;
    virtual CaptureDeviceSelectionMainViewController* mainViewController() const = 0;
    virtual CaptureDeviceSelectionMenuViewController* menuViewController() const = 0;
};

// The way into the capture setup: one window at a time, opened for a project or for none (a capture started
// from the start window), and torn down when it closes: the previews that report to it stop and the outline
// forgets its presets. Main thread only.
class CaptureDeviceSelectionWindow {
public:
    using Factory = std::function<CaptureSetupWindowController*()>;

    CaptureDeviceSelectionWindow() = delete;

    // How the window is made, and what runs once it is gone (the start window's return); set by the application.
    static void setFactory(Factory factory);
    static void setClosedHandler(std::function<void()> handler);
    // Who takes a started capture (the application): the project the window was opened for, or none for a new
    // capture project; `completion` says whether the project now records.
    using HandOverHandler
        = std::function<void(std::shared_ptr<Document> document, CaptureHandOver, std::function<void(bool)> completion)>;
    static void setHandOverHandler(HandOverHandler handler);

    // Opens the window, or brings the open one forward; `document` replaces the one it was opened for.
    static void show(const std::shared_ptr<Document>& document);
    static void close();
    // Hides or shows the open window on a later turn of the main loop, while the project side sets a capture up.
    static void hideWindow();
    static void showWindow();
    // Gives the capture to the handler; without one it fails at once.
    static void handOver(CaptureHandOver handOver, std::function<void(bool)> completion);

    static CaptureSetupWindowController* windowController();
    // The project the capture will record into; none when it makes its own.
    static std::shared_ptr<Document> document();
};
