#pragma once

#include <QImage>
#include <QSize>
#include <QUuid>

#include <cstdint>
#include <vector>

#include <memory>
class AnimatedDrawing;
class DrawingTool;
class ImageLayer;

// The drawings of the presented item, replayed by a drawing tool of the presentation's own at the size the
// screen shows them, so they stay sharp where the window's picture of them would be enlarged. The tool shows a
// private copy of the item's drawing: editing the window's drawing changes the screen only when the copy is
// taken again. Main thread only.
class PresentationDrawings {
public:
    PresentationDrawings();
    ~PresentationDrawings();
    PresentationDrawings(const PresentationDrawings&) = delete;
    PresentationDrawings& operator=(const PresentationDrawings&) = delete;

    const std::shared_ptr<DrawingTool>& tool() const { return m_tool; }

    // Replaces what the tool shows by a copy of `drawing` taken through its stored form; none (or one that cannot
    // be copied) leaves the tool empty. False when nothing is shown. With `holdInAnimation` the drawings appear
    // without their entry animation.
    bool show(const AnimatedDrawing* drawing, bool holdInAnimation);
    void clear();
    bool hasDrawing() const;
    // The blur and darkening of the background filters, on both drawing layers: the radius as a share of the
    // canvas width, kept for every canvas size.
    void applyFilters(double blurShare, double darkenEV);
    // The players cut out of the picture, over the drawings under them and under the others, fitted to the canvas;
    // a null picture hides them.
    void setPlayerLayer(const QImage& players);

    // The drawings at `time` seconds into the item on a transparent canvas of `size`; null when none is shown
    // then. Drawings of one keyframe each that are not animating look the same from frame to frame: the picture of
    // the frame before is given again.
    QImage render(double time, const QSize& size);
    // Whether a layer of what was last rendered is still animating (an entry animation running): rendered again, it
    // would look different.
    bool isAnimating() const;

private:
    void removeShown();
    // Whether every drawing shown at the tool's time has one keyframe, so that it does not move.
    bool shownAreStill() const;

    std::shared_ptr<DrawingTool> m_tool;
    std::shared_ptr<ImageLayer> m_players;
    QSize m_canvas;
    double m_blurShare = 0;
    double m_darkenEV = 0;
    // Counts what changes the picture besides the time: another copy, the filters, the canvas.
    uint64_t m_changes = 0;
    QImage m_picture;
    uint64_t m_pictureChanges = 0;
    bool m_pictureReusable = false;
    std::vector<QUuid> m_pictureObjects;
};
