#pragma once

#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "widgets/SkinnedWindowController.h"

class QAction;
class QMenu;
class QSplitter;

// The capture-setup window: the source outline beside the setup view; the outline's add menu holds the window's
// add commands. Closing the window, by its close button or by `close`, always tears the capture setup down.
class CaptureDeviceSelectionWindowController : public SkinnedWindowController, public CaptureSetupWindowController {
    Q_OBJECT
public:
    explicit CaptureDeviceSelectionWindowController(QObject* parent = nullptr);
    ~CaptureDeviceSelectionWindowController() override;

    QSplitter* contentViewController() const { return m_split; }
    QMenu* addMenu() const { return m_addMenu; }
    QAction* addPresetItem() const { return m_addPreset; }
    QAction* addNetworkCameraItem() const { return m_addNetworkCamera; }

    QObject* controllerObject() override { return this; }
    QWidget* setupWindow() const override { return window(); }
    void showSetupWindow() override { showWindow(); }
    CaptureDeviceSelectionMainViewController* mainViewController() const override;
    CaptureDeviceSelectionMenuViewController* menuViewController() const override;

    // Asks for the address and the name of a new network camera, then adds it.
    void addIPCamera();
    // Reads `url` on a worker behind a progress sheet (its Cancel drops the result); a camera that could be read
    // joins the default preset and its row is selected, else the window says it could not connect.
    void addIPCameraNamed(const QString& url, const QString& name);
    // Asks for a name and stores a new preset with the default preset's options; it becomes the one chosen.
    void addPreset();
    // Names the new preset `name` (the answer to the question of `addPreset`).
    void addPresetNamed(const QString& name);

    // Makes the setup window the capture setup's one.
    static void install();

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* m_split = nullptr;
    QMenu* m_addMenu = nullptr;
    QAction* m_addPreset = nullptr;
    QAction* m_addNetworkCamera = nullptr;
};
