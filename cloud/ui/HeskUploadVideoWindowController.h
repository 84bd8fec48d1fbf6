#pragma once

#include "cloud/HeskUploadRow.h"
#include "cloud/ui/HeskFormWindowController.h"

#include <QPointer>

#include <functional>

class HeskUploadVideoViewController;

// The window of the upload-video form. It opens only for a logged-in person with an organisation that takes
// uploads (exchange, or analyser with upload); closing it lets the cloud windows forget it.
class HeskUploadVideoWindowController : public HeskFormWindowController {
    Q_OBJECT
public:
    explicit HeskUploadVideoWindowController(QObject* parent = nullptr);

    // Fills the form and shows the window, or closes the window (with a warning when no organisation fits).
    void present(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView);

    HeskUploadVideoViewController* uploadViewController() const { return m_view; }

private:
    HeskUploadVideoViewController* m_view = nullptr;
};
