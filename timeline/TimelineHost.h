#pragma once

#include "detection/SportDetectorType.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>

class StillFrameTimeRange;

class AngleLayout;
class AngleLayouts;
class MainVideo;
class QObject;
class QWidget;
class TimelineLoadingState;
class UndoManager;
class Angles;
enum class TimelineMode : int;

// What a timeline, its rows and highlights need of the project that owns them. The project implements it;
// a timeline without a host (made alone, or its project gone) registers no undo and stores nothing. Main thread.
class TimelineHost {
public:
    virtual ~TimelineHost();

    // Its lifetime is the host's: the timeline watches it to know the host is gone.
    virtual QObject* hostObject() = 0;

    virtual UndoManager* undoManager() const = 0;
    virtual TimelineMode mode() const = 0;
    // Asks the timeline pane to show the model again later, for what is no edit (a search); edits reach the
    // project and the views through the timeline's change observers. `redraw` for a full redraw.
    virtual void refreshTimeline(bool redraw) = 0;
    // Sorts the rows as the project sorts them and refreshes.
    virtual void applySorting() = 0;
    // A row was moved by hand: the project's order becomes the manual one.
    virtual void rowsOrderedByHand() = 0;
    // Saves the whole project later.
    virtual void saveDocument() = 0;
    virtual TimelineLoadingState& timelineLoadingState() const = 0;

    // Where the project lives: its package (empty while it has no file) and its still frames.
    virtual QString fileUrl() const = 0;
    virtual QString stillFramesFolder() const = 0;
    // Whether something beyond the timeline (a playlist item made from a highlight) holds this still frame too,
    // so that its file stays when the highlight goes.
    virtual bool stillFrameIsShared(const StillFrameTimeRange& frame) const
    {
        Q_UNUSED(frame)
        return false;
    }
    virtual QDateTime creationDate() = 0;

    // The layouts of the project's angles (never null) and the ones chosen for the main and the sub-video pane.
    virtual const std::shared_ptr<AngleLayouts>& angleLayouts() const = 0;
    virtual const std::shared_ptr<AngleLayout>& currentAngleLayout() const = 0;
    virtual const std::shared_ptr<AngleLayout>& currentSubVideoAngleLayout() const = 0;
    virtual void setCurrentSubVideoAngleLayout(std::shared_ptr<AngleLayout> layout) = 0;

    virtual SportDetectorType detectedSport() const = 0;
    virtual qint64 detectedSportVersion() const = 0;
    // The project's camera angles; null for a host without any.
    virtual const std::shared_ptr<Angles>& angles() const;
    // The window the questions of the row commands are sheets on; null puts them up modally.
    virtual QWidget* windowForSheet() const { return nullptr; }
    // The main player, which a question pauses; null for a host without one.
    virtual MainVideo* mainVideo() const { return nullptr; }
};
