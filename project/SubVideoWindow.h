#pragma once

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PlayerItem;
class ProjectDocument;
class SubVideo;
class SubVideoHighlight;

// What a sub-video asks of its window. The windows' layer implements it and installs a maker at start-up;
// without one a sub-video has no window (nothing is shown or loaded). Main thread.
class SubVideoWindow {
public:
    virtual ~SubVideoWindow();

    // The project of the highlights (none for a stand-alone playlist), handed to the window's panes, and the
    // sub-video the window belongs to.
    virtual void setOwner(ProjectDocument* project, std::weak_ptr<SubVideo> subvideo) = 0;
    // Hides the toolbar in resizing and read-only mode.
    virtual void updateToolbarVisibility() = 0;
    virtual void switchDrawingToolOff() = 0;
    virtual void showWindow() = 0;
    virtual bool isVisible() const = 0;
    virtual void close() = 0;
    // The view's title (the name of a dragged-out movie) and the window's.
    virtual void setTitles(const QString& viewTitle, const QString& windowTitle) = 0;
    virtual bool hasVideoPane() const = 0;
    // Hands the composition of the entries to the video pane and lets it pull its frames.
    virtual void install(std::shared_ptr<PlayerItem> item,
        const std::vector<std::shared_ptr<SubVideoHighlight>>& entries, const QSizeF& angleSize)
        = 0;
    // A sheet with `message` on the window; the window closes when it is dismissed.
    virtual void showMessageAndClose(const QString& message) = 0;
    // A sheet with `message` on the window, which plays on.
    virtual void showMessage(const QString& message) = 0;

    using Maker = std::function<std::unique_ptr<SubVideoWindow>()>;
    static void install(Maker maker);
    static std::unique_ptr<SubVideoWindow> make();
};
