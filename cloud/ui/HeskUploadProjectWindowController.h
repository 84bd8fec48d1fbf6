#pragma once

#include "cloud/HeskUploadProject.h"
#include "cloud/ui/HeskFormWindowController.h"

#include <functional>

class HeskUploadProjectViewController;

// The window of the upload-project form. It opens only for a logged-in person with an organisation that takes
// project uploads (analyser with upload); closing it lets the cloud windows forget it.
class HeskUploadProjectWindowController : public HeskFormWindowController {
    Q_OBJECT
public:
    explicit HeskUploadProjectWindowController(QObject* parent = nullptr);

    // Fills the form and shows the window, or closes the window (with a warning when no organisation fits).
    void present(HeskUploadProject project, const QString& name);

    HeskUploadProjectViewController* uploadViewController() const { return m_view; }

private:
    HeskUploadProjectViewController* m_view = nullptr;
};
