#pragma once

#include "project/ProjectDocument.h"
#include "scheme/ui/HighlightschemeDrawView.h"

#include <QPointer>

#include <memory>

class Highlight;
class HighlightButton;
class PlaylistHighlight;
class QKeyEvent;

// The tagging board beside the video: a click presses the top-most button under the pointer, a key the first
// button in list order whose hot key matches, both at the main player's current time. After the button hot keys
// come the two settings keys: "stopHighlightsHotKey" ends every running button, "removeEndHighlightHotkey" takes
// back the last press. What a press does is the button model's; this view only picks button, time and operation.
//
// The board tags into the project set with setDocument; without one (or when it is gone) clicks and keys do
// nothing. Hit testing follows the drawn shape, so a rotated button is hit where the analyst sees it.
class ToolViewHighlightschemeView : public HighlightschemeDrawView {
    Q_OBJECT
public:
    explicit ToolViewHighlightschemeView(QWidget* parent = nullptr);
    ~ToolViewHighlightschemeView() override;

    ProjectDocument* document() const { return m_document.data(); }
    void setDocument(ProjectDocument* document);
    // The main player's time, 0 without a project.
    double currentTime() const;

    // Presses the top-most button at `point` (view coordinates); true when a button was pressed.
    bool pressButtonAt(const QPointF& point);
    // A key handed on by the tool view: true when it pressed a button or acted as one of the settings keys.
    bool handleKeyDown(QKeyEvent& event);
    // Closes every running button at the current time.
    void endActiveHighlights();
    // Stops, without a highlight, the running buttons that count down an after-click time.
    void cancelAfterClickButtons();
    // A key of the sub-video panel playing `highlight`: the first Event or Timed Event button whose hot key
    // matches adds its event to that highlight (a Timed Event one at `time`); true when one did.
    bool triggerHotKey(QKeyEvent& event, const std::shared_ptr<Highlight>& highlight, double time);
    // The same for a playlist item played there; a Timed Event button's event is timed at `time`, the play
    // head's time in the item's video.
    bool triggerHotKeyOnPlaylistHighlight(QKeyEvent& event, const std::shared_ptr<PlaylistHighlight>& item, double time);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void press(HighlightButton& button);
    // The first Event or Timed Event button in list order whose hot key matches, or none.
    std::shared_ptr<HighlightButton> eventButtonForKey(const QKeyEvent& event) const;

    QPointer<ProjectDocument> m_document;
};
