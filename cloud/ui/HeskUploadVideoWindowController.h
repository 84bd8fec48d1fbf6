#pragma once

#include "app/ui/SkinnedWindowController.h"
#include "cloud/HeskUploadRow.h"

#include <QPointer>

#include <functional>

class HeskUploadVideoViewController;

// The window of the upload-video form. It opens only for a logged-in person with an organisation that takes
// uploads (exchange, or analyser with upload); closing it lets the cloud windows forget it.
class HeskUploadVideoWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit HeskUploadVideoWindowController(QObject* parent = nullptr);

    // Fills the form and shows the window, or closes the window (with a warning when no organisation fits).
    void present(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView);

    HeskUploadVideoViewController* uploadViewController() const { return m_view; }
    // Called once the window has closed.
    std::function<void()> onClose;

protected:
    void windowWillClose() override;

private:
    HeskUploadVideoViewController* m_view = nullptr;
};
