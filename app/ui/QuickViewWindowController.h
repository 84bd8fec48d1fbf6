#pragma once

#include "app/ui/QuickViewImageView.h"
#include "app/ui/QuickViewPlayerView.h"
#include "widgets/SkinnedWindowController.h"

#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>

#include <memory>

class PlaylistHighlight;

// The quick view's small floating window: a highlight item plays in `videoView` over its angle layout (a player
// of its own; no other player is touched), an image or title slide shows still in `imageView` over a blurred
// backdrop in the skin's colours (`visualFX`). Exactly one of the two views is visible. Space and Escape close
// it; closing pauses and stops the key monitor, and `close` also lets go of the player and the picture. The
// preview closes when the document that owns the played item closes, so no closed package's file stays open.
// One for the life of the process, reused for every preview. Main thread only.
class QuickViewWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit QuickViewWindowController(QObject* parent = nullptr);
    ~QuickViewWindowController() override;

    // Shows `image` still, the video hidden.
    virtual void showImage(const QImage& image);
    // Plays the one item over its angle layout (built as every other angle-layout player builds it), the
    // picture hidden. An item whose video cannot be read plays black, with one log line.
    virtual void play(const std::shared_ptr<PlaylistHighlight>& item);
    // Pauses and removes the player, clears the picture, stops the key monitor, then closes the window.
    void close();
    void closeWindow() override { close(); }

    QuickViewPlayerView* videoView() const { return m_videoView; }
    QuickViewImageView* imageView() const { return m_imageView; }
    QLabel* visualFX() const { return m_visualFX; }
    // The picture shown, at its own size; null while none.
    const QImage& image() const { return m_imageView->image(); }

protected:
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDocumentOf(const PlaylistHighlight& item);
    void pausePlayer();

    QPointer<QuickViewPlayerView> m_videoView;
    QPointer<QLabel> m_visualFX;
    QPointer<QuickViewImageView> m_imageView;
    QMetaObject::Connection m_documentClosing;
};
