/*
 * Switches one floating tool window between a playing highlight and a still picture. Both views
 * sit in the same layout, so showImage and play each hide one before showing the other. While a
 * video plays, Space reaches close through the player view's key monitor and closeWindow; Escape,
 * and Space over a picture, come through eventFilter here. play also ties the window to the item's
 * document, whose closing signal runs close as well.
 */
#include "app/ui/QuickViewWindowController.h"

#include "app/ui/QuickViewPlayerView.h"
#include "export/AngleLayoutPlayerItem.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/Document.h"
#include "platform/Localized.h"
#include "playlist/PlaylistDocumentHost.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistProjectHost.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/Logging.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString quickViewLogCategory = QStringLiteral("QuickViewWindowController");
constexpr int quickViewBackdropWidth = 32;
constexpr int quickViewSampleWidth = 256;

QPalette quickViewSkinPalette()
{
    // Without a set appearance the palette is worked out from the current skin.
    const auto& palette = Appearance::shared().appearance();
    return palette ? *palette : Appearance::paletteOf(Appearance::shared().skin());
}

// The picture shrunk to a few pixels and veiled in the skin's colour: stretched over the window it is a blur.
QImage quickViewBackdrop(const QImage& image, const QColor& veil)
{
    // A null picture gives a null backdrop, and the label then shows just its own background fill.
    if (image.isNull())
        return {};
    // Sampled first: a smooth shrink of a full picture costs more than the rest of the preview.
    const QImage sample = image.width() > quickViewSampleWidth
        ? image.scaledToWidth(quickViewSampleWidth, Qt::FastTransformation)
        : image;
    // A 1920x1080 picture is sampled to 256x144 and then smoothed to 32x18; one at most 256 wide
    // skips the sampling. The conversion gives the painter a format it can draw on, whatever the
    // source was, since QPainter cannot paint on indexed images.
    QImage backdrop = sample.scaledToWidth(quickViewBackdropWidth, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&backdrop);
    QColor tint = veil;
    // The veil covers 60 percent: a white pixel (255) under a black veil comes out as 102.
    tint.setAlphaF(0.6f);
    painter.fillRect(backdrop.rect(), tint);
    return backdrop;
}

} // namespace

QuickViewWindowController::QuickViewWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("QuickViewWindow"), parent)
{
    auto* window = new QWidget(nullptr, Qt::Tool);
    window->setObjectName(QStringLiteral("QuickViewWindowController"));
    window->setWindowTitle(localized("Quick View", "title of the playlist item preview window"));
    window->setMinimumSize(320, 180);
    window->resize(640, 400);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_videoView = new QuickViewPlayerView(window);
    layout->addWidget(m_videoView);

    m_visualFX = new QLabel(window);
    m_visualFX->setObjectName(QStringLiteral("quickViewBackdrop"));
    // Stretching the tiny pixmap over the whole label is what produces the blur.
    m_visualFX->setScaledContents(true);
    m_visualFX->setAutoFillBackground(true);
    m_visualFX->setFocusPolicy(Qt::NoFocus);
    // An explicit minimum replaces the hint a label derives from its pixmap, so the backdrop does
    // not limit how far the window shrinks.
    m_visualFX->setMinimumSize(1, 1);
    auto* pictureLayout = new QVBoxLayout(m_visualFX);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_imageView = new QuickViewImageView(m_visualFX);
    pictureLayout->addWidget(m_imageView);
    layout->addWidget(m_visualFX);
    m_visualFX->hide();

    setWindow(window);
    setOpensOverOpener(true);
}

// The video view is a child of the window and may be gone already; its QPointer then reads null.
QuickViewWindowController::~QuickViewWindowController()
{
    disconnect(m_documentClosing);
    if (m_videoView)
        m_videoView->stopKeyMonitor();
}

// The player is just paused here, so it and the connection to its document last until the next
// play or close. The key monitor is stopped because it serves playback alone.
void QuickViewWindowController::showImage(const QImage& image)
{
    pausePlayer();
    m_videoView->stopKeyMonitor();
    m_videoView->hide();
    const QPalette palette = quickViewSkinPalette();
    // A palette set again goes through every child as a change: only a new skin's.
    if (m_visualFX->palette() != palette)
        m_visualFX->setPalette(palette);
    m_visualFX->setPixmap(QPixmap::fromImage(quickViewBackdrop(image, palette.color(QPalette::Window))));
    m_imageView->setImage(image);
    m_visualFX->show();
}

void QuickViewWindowController::play(const std::shared_ptr<PlaylistHighlight>& item)
{
    // No item leaves the window as it was, picture or video.
    if (!item)
        return;
    m_visualFX->hide();
    m_videoView->show();
    AngleLayoutPlayerItem builder({ item });
    std::shared_ptr<PlayerItem> playerItem = builder.makeComposition(false);
    // Checked before playerItem is moved into the Player below, which leaves it null. A failure is
    // logged and playback still goes on. Both texts go into one arg call, which substitutes in a
    // single pass, so an item name containing "%2" is not filled in again.
    if (playerItem->status() == PlayerItem::Status::Failed)
        logInternal(quickViewLogCategory,
            QStringLiteral("No video to preview for %1: %2")
                .arg(item->name(),
                    playerItem->error() ? playerItem->error()->localizedDescription() : QStringLiteral("no angle")));
    if (Player* old = m_videoView->player())
        old->pause();
    // The old player goes with its files before the new one opens its own.
    m_videoView->setPlayer(nullptr);
    m_videoView->setPlayer(std::make_shared<Player>(std::move(playerItem)));
    followDocumentOf(*item);
    m_videoView->startKeyMonitor();
    m_videoView->play();
}

void QuickViewWindowController::close()
{
    pausePlayer();
    m_videoView->setPlayer(nullptr);
    m_imageView->clear();
    m_visualFX->clear();
    m_videoView->stopKeyMonitor();
    disconnect(m_documentClosing);
    // Called by its qualified name: closeWindow is overridden to call close, so a plain call would
    // recurse without end.
    SkinnedWindowController::closeWindow();
}

// Does less than close: the player, the picture and the document connection stay. Running after
// close is harmless, as pausing without a player and stopping an absent monitor do nothing.
void QuickViewWindowController::windowWillClose()
{
    pausePlayer();
    m_videoView->stopKeyMonitor();
    SkinnedWindowController::windowWillClose();
}

bool QuickViewWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses that no child accepts travel up to the window, so this also works while the
    // focus is on a child.
    if (watched == window() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return SkinnedWindowController::eventFilter(watched, event);
}

void QuickViewWindowController::followDocumentOf(const PlaylistHighlight& item)
{
    // The previous item's document is dropped first, or its closing would shut a preview of
    // something else. Disconnecting an empty connection has no effect, which covers the first
    // play.
    disconnect(m_documentClosing);
    // The item's own document goes before the playlist's. With neither, both casts below yield
    // null and nothing is connected.
    QObject* host = item.document() ? item.document()->hostObject()
        : item.playlistDocument()   ? item.playlistDocument()->hostObject()
                                    : nullptr;
    // A project says so before it tears its angles down; another document once it has closed.
    if (auto* project = qobject_cast<ProjectDocument*>(host))
        m_documentClosing = connect(project, &ProjectDocument::willClose, this, &QuickViewWindowController::close);
    else if (auto* document = qobject_cast<Document*>(host))
        m_documentClosing = connect(document, &Document::closed, this, &QuickViewWindowController::close);
}

void QuickViewWindowController::pausePlayer()
{
    if (Player* player = m_videoView ? m_videoView->player() : nullptr)
        player->pause();
}
