/*
 * Passes the drawing code's requests on to a SubVideoView and hands back the view's answers. The
 * view is held weakly: once it is destroyed, actions do nothing and queries return null, false,
 * zero or no value, so callers have to cope with those results. A change to the drawings takes two
 * separate paths: one refreshes the marks and the picture, the other records the edit for saving.
 * Saving and undo both depend on whether the current entry wraps a playlist highlight or belongs
 * to the main document.
 */
#include "subvideo/ui/SubVideoView.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "media/Player.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "subvideo/SubVideoHighlight.h"
#include "video/ui/PlayerViewCustom.h"

#include <QPointer>

// The drawing tool's delegate and the drawing overlay's link to the view: the view's marks and overlay follow the
// drawings, and the overlay reaches the player, the current entry and the frame through it.
class SubVideoView::DrawingsDelegate : public DrawingViewHost {
public:
    explicit DrawingsDelegate(SubVideoView* view)
        : m_view(view)
    {
    }
    void drawingsDidChange() override
    {
        if (!m_view)
            return;
        m_view->updateStillFrameMarks();
        m_view->updateAnimatedDrawingMarks();
        m_view->refreshCustomVideoLayer();
    }
    std::shared_ptr<SubVideoHighlight> currentEntry() const override
    {
        return m_view ? m_view->m_currentHighlight : nullptr;
    }
    QWidget* playerView() const override { return m_view ? m_view->m_subVideoPlayer : nullptr; }
    void pausePlayback() override
    {
        if (!m_view)
            return;
        m_view->pausePlayer();
    }
    bool averageColor(bool acceptBlack, const QRectF& rect) override
    {
        return m_view && m_view->regionShowsField(rect, acceptBlack);
    }
    std::unique_ptr<DrawingToolObjectTrackingFrames> trackingFrames(double startSeconds) override
    {
        return m_view ? m_view->trackingFrames(startSeconds) : nullptr;
    }
    void setTracking(std::shared_ptr<DrawingToolObjectTracking> run) override
    {
        // The view takes over this reference to the run; if the view is gone, the reference is
        // simply released when the call returns.
        if (m_view)
            m_view->setTracking(std::move(run));
    }
    void trackingDidAdvance(double seconds, double duration) override
    {
        if (m_view)
            m_view->trackingDidAdvance(seconds, duration);
    }
    void seekPlayer(double seconds) override
    {
        if (m_view)
            m_view->seek(seconds);
    }
    std::optional<QImage> currentFrame() override { return m_view ? m_view->frameForCurrentTime() : std::nullopt; }
    std::optional<QImage> fieldMask(const QImage& frame) override
    {
        return m_view ? m_view->fieldMask(frame, true) : std::nullopt;
    }
    void renderCurrentFrame() override
    {
        // The player is tested as well as the view, because the time to render is read from it.
        if (m_view && m_view->m_player)
            m_view->renderCurrentFrame(m_view->m_player->currentTime(), true);
    }
    void refreshCustomVideoLayer() override
    {
        if (m_view)
            m_view->refreshCustomVideoLayer();
    }
    void presentationRefresh() override
    {
        if (m_view)
            m_view->presentationRefresh();
    }
    void drawingsEdited() override
    {
        // Without a current entry there is no highlight to record the edit on, so nothing is
        // marked as changed.
        if (!m_view || !m_view->m_currentHighlight)
            return;
        const auto& wrapped = m_view->m_currentHighlight->highlight();
        // The drawing changed inside its objects: the highlight counts a change, so the next save writes it.
        wrapped->modifyAnimatedDrawingInAngle([](std::optional<AnimatedDrawingInAngle>&) {});
        // A playlist highlight is asked to save straight away. Any other highlight only raises the
        // main document's change count, which leaves the writing to that document's next save.
        if (dynamic_cast<const PlaylistHighlight*>(wrapped.get()))
            wrapped->saveDocument();
        else if (m_view->m_mainDocument)
            m_view->m_mainDocument->updateChangeCount(Document::ChangeType::changeDone);
    }
    UndoManager* undoManager() const override
    {
        if (!m_view || !m_view->m_currentHighlight)
            return nullptr;
        // The same split as in drawingsEdited(), so an edit is undone through the playlist
        // highlight's own manager or the main document's, matching where it is saved. The result
        // is null when there is no entry or no main document, and the caller does not own it.
        if (const auto* item = dynamic_cast<const PlaylistHighlight*>(m_view->m_currentHighlight->highlight().get()))
            return item->undoManager();
        return m_view->m_mainDocument ? m_view->m_mainDocument->undoManager() : nullptr;
    }
    double playerTime() const override
    {
        // Zero also stands for "no view or no player", so a caller cannot tell that case from the
        // start of the video.
        return m_view && m_view->m_player ? m_view->m_player->currentTime().seconds() : 0;
    }
    bool addStillFrameAtCurrentTime(double duration) override
    {
        // False covers a destroyed view as well as a refusal by the view itself.
        return m_view && m_view->addStillFrameAtCurrentTime(duration);
    }
    bool removeStillFrame(const StillFrameTimeRange& stillFrame) override
    {
        return m_view && m_view->removeStillFrame(stillFrame);
    }

private:
    // This object is handed out by shared pointer and may outlive the view. QPointer turns null
    // when the widget is destroyed, which is what the tests in the methods above rely on; a plain
    // pointer would dangle.
    QPointer<SubVideoView> m_view;
};

// Callers get only the DrawingViewHost interface, so the delegate class can stay defined in this
// source file. The view is not kept alive by the result.
std::shared_ptr<DrawingViewHost> SubVideoView::makeDrawingsDelegate(SubVideoView* view)
{
    return std::make_shared<DrawingsDelegate>(view);
}
