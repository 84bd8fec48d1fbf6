#pragma once

#include "app/ui/SkinnedWindowController.h"
#include "cloud/HeskUploadProject.h"

#include <functional>

class HeskUploadProjectViewController;

// The window of the upload-project form. It opens only for a logged-in person with an organisation that takes
// project uploads (analyser with upload); closing it lets the cloud windows forget it.
class HeskUploadProjectWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit HeskUploadProjectWindowController(QObject* parent = nullptr);

    // Fills the form and shows the window, or closes the window (with a warning when no organisation fits).
    void present(HeskUploadProject project, const QString& name);

    HeskUploadProjectViewController* uploadViewController() const { return m_view; }
    // Called once the window has closed.
    std::function<void()> onClose;

protected:
    void windowWillClose() override;

private:
    HeskUploadProjectViewController* m_view = nullptr;
};
