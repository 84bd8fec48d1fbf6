#pragma once

#include <memory>

class PlaylistHighlight;
class QImage;

// The floating preview that Space on one playlist row opens. The application layer implements it (the outline
// cannot reach its windows) and installs an opener with PlaylistViewController::installQuickView. Main thread.
class PlaylistQuickView {
public:
    virtual ~PlaylistQuickView() = default;

    // Plays the highlight item over its angle layout and shows the window.
    virtual void play(const std::shared_ptr<PlaylistHighlight>& item) = 0;
    // Shows the picture still and shows the window.
    virtual void showImage(const QImage& image) = 0;
    // Shows the item's title slide at full size; nothing for an item without content or layout.
    virtual void showTitleSlide(const std::shared_ptr<PlaylistHighlight>& item) = 0;
};
