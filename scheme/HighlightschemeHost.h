#pragma once

#include <memory>

class MainVideo;
class PressClock;
class QObject;
class QWidget;
class RemoteDispatch;
class Timeline;
class UndoManager;

// What a highlight scheme and its buttons need of the project they tag into: the project implements it. A
// scheme without a host (a scheme document of its own) presses nothing into a timeline. Main thread.
class HighlightschemeHost {
public:
    virtual ~HighlightschemeHost();

    // Its lifetime is the host's.
    virtual QObject* hostObject() = 0;

    virtual const std::shared_ptr<Timeline>& timeline() const = 0;
    // The main player, whose time a press takes.
    virtual MainVideo* mainVideo() const = 0;
    virtual UndoManager* undoManager() const = 0;
    virtual void refreshTimeline(bool redraw) = 0;
    // The window that sheets asking the user go on; null without a window.
    virtual QWidget* windowForSheet() const = 0;
    virtual bool captureMode() const = 0;
    // Tells the connected companion apps; never null while the host exists.
    virtual const std::shared_ptr<RemoteDispatch>& remoteDispatch() const = 0;
    // The transport a press reads (PressClock): the one set, else one over the main video, else null.
    virtual PressClock* pressClock() = 0;
    virtual void setPressClock(PressClock* clock) = 0;
};
