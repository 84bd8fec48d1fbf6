#pragma once

#include "project/ProjectWindows.h"

#include <QPointer>

#include <functional>
#include <memory>

class EventViewerViewController;
class PlaylistDocument;
class ProjectDocument;
class QWidget;

// One open event viewer: its window titled after the document, with the table as content. The document keeps it
// until the window closes, which tells `closed`. Opening a project's viewer clears the selection on its timeline
// first. Main thread.
class EventViewerWindow : public ProjectWindows::KeptWindow {
public:
    static std::shared_ptr<EventViewerWindow> show(ProjectDocument& document, std::function<void()> closed);
    static std::shared_ptr<EventViewerWindow> show(PlaylistDocument& document, std::function<void()> closed);
    ~EventViewerWindow() override;

    void close() override;
    QWidget* window() const { return m_window.data(); }
    EventViewerViewController* viewController() const;

private:
    EventViewerWindow() = default;
    void makeWindow(const QString& documentName, std::function<void()> closed);

    QPointer<QWidget> m_window;
    QPointer<EventViewerViewController> m_content;
};
