#include "video/ui/PresentationModeViewController.h"

#include "video/AngleLayoutCompositionInstruction.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/PresentationFrameScaler.h"
#include "video/ui/VideoScrollView.h"

#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int captionMargin = 20;
constexpr int captionSpacing = 8;

} // namespace

// The document view of the scroll view: whatever the screen shows, painted fitted into its bounds. While it is on
// screen the moving picture is painted at its shown size off the main thread and copied here.
class PresentationModeViewController::Picture : public QWidget {
public:
    explicit Picture(QWidget* parent)
        : QWidget(parent)
        , scaler([this](PresentationFrameScaler::Result result) { take(std::move(result)); })
    {
        setObjectName(QStringLiteral("presentationPicture"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    Content content = Content::nothing;
    QImage frame;
    QImage overlay;
    QImage still;
    int frames = 0;
    int scaledPaints = 0;

    void updateFrame(const QImage& next)
    {
        content = Content::video;
        frame = next;
        still = QImage();
        ++frames;
        videoChanged();
    }
    void updateOverlay(const QImage& next)
    {
        if (next.isNull() && overlay.isNull())
            return;
        overlay = next;
        if (content == Content::video)
            videoChanged();
    }
    // A still image, a title slide or nothing: pictures painted of the video before are of no use.
    void leaveVideo()
    {
        ++serial;
        videoSince = serial;
        scaled.reset();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bounds(rect());
        const bool fromScaled = std::exchange(showScaled, false);
        if (content == Content::video && !frame.isNull()) {
            if (scaled && scaled->bounds == size() && scaled->visible == visiblePart()
                && (scaled->serial == serial || (fromScaled && scaledComing()))) {
                // A copy of the picture painted off the main thread: the latest one done, a newer one on its way.
                for (const QRect& bar : QRegion(rect()).subtracted(QRegion(scaled->target)))
                    painter.fillRect(bar, Qt::black);
                painter.drawImage(scaled->target.topLeft(), scaled->picture);
                ++scaledPaints;
                return;
            }
            // Black only around the picture: a full-screen fill every frame costs as much again as the picture.
            const QRectF place = rectWithAspectRatioInsideRect(QSizeF(frame.size()), bounds);
            for (const QRect& bar : QRegion(rect()).subtracted(QRegion(PresentationFrameScaler::pixelsInside(place))))
                painter.fillRect(bar, Qt::black);
            PresentationFrameScaler::paintVideo(painter, bounds, frame, overlay);
            return;
        }
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        switch (content) {
        case Content::nothing:
            return;
        case Content::video:
            PresentationFrameScaler::paintVideo(painter, bounds, frame, overlay);
            return;
        case Content::stillImage:
            if (!still.isNull())
                painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(still.size()), bounds), still);
            return;
        case Content::titleSlide:
            if (!still.isNull())
                painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(16, 9), bounds), still);
            return;
        }
    }

private:
    PresentationFrameScaler scaler;
    uint64_t serial = 0; // counts the changes of what the moving picture shows
    uint64_t videoSince = 0; // the change that started the video shown now
    uint64_t requested = 0; // the latest change handed to the scaler
    bool requestPosted = false;
    std::optional<PresentationFrameScaler::Result> scaled; // the latest picture the scaler painted
    bool showScaled = false; // the next paint is for a picture the scaler painted

    // In this widget's coordinates: the scroll view shows a part of it when zoomed.
    QRect visiblePart() const
    {
        return parentWidget() ? QRect(-pos(), parentWidget()->size()) & rect() : rect();
    }
    bool scaledComing() const { return requestPosted || requested == serial; }

    // The frame and the drawings come one after the other for each frame shown: one request for both.
    void videoChanged()
    {
        ++serial;
        if (requestPosted)
            return;
        requestPosted = true;
        QMetaObject::invokeMethod(this, [this] { requestScaled(); }, Qt::QueuedConnection);
    }
    void requestScaled()
    {
        requestPosted = false;
        const QRect visible = visiblePart();
        if (content != Content::video || frame.isNull() || !isVisible() || visible.isEmpty()) {
            update();
            return;
        }
        requested = serial;
        scaler.scale({ frame, overlay, size(), visible, serial });
    }
    void take(PresentationFrameScaler::Result result)
    {
        if (content != Content::video || result.serial < videoSince || (scaled && result.serial <= scaled->serial))
            return;
        if (result.picture.isNull() || result.bounds != size() || result.visible != visiblePart()) {
            // Nothing of it on screen, or zoomed, scrolled or resized since: painted here until the next frame.
            update();
            return;
        }
        // The same place as the last picture repaints only that place: the bars stay black.
        const bool samePlace = scaled && scaled->target == result.target;
        if (scaled)
            scaler.recycle(std::move(scaled->picture));
        scaled = std::move(result);
        showScaled = true;
        if (samePlace)
            update(scaled->target);
        else
            update();
    }
};

PresentationModeViewController::PresentationModeViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PresentationModeViewController"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_mainScrollView = new VideoScrollView(this);
    m_mainScrollView->setObjectName(QStringLiteral("mainScrollView"));
    m_picture = new Picture(nullptr);
    m_mainScrollView->setDocumentView(m_picture);
    for (const char* name : { "overlay1", "overlay2", "overlay3" }) {
        auto* field = new OverlayTextField(this);
        field->setObjectName(QString::fromLatin1(name));
        field->hide();
        m_overlays.push_back(field);
    }
}

PresentationModeViewController::~PresentationModeViewController() = default;

void PresentationModeViewController::showFrame(const QImage& frame)
{
    m_picture->updateFrame(frame);
}

void PresentationModeViewController::showOverlay(const QImage& overlay)
{
    m_picture->updateOverlay(overlay);
}

void PresentationModeViewController::showStillImage(const QImage& image)
{
    m_picture->content = Content::stillImage;
    m_picture->still = image;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->leaveVideo();
}

void PresentationModeViewController::showTitleSlide(const QImage& slide)
{
    m_picture->content = Content::titleSlide;
    m_picture->still = slide;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->leaveVideo();
}

void PresentationModeViewController::blank()
{
    m_picture->content = Content::nothing;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->still = QImage();
    m_picture->leaveVideo();
}

PresentationModeViewController::Content PresentationModeViewController::content() const
{
    return m_picture->content;
}

const QImage& PresentationModeViewController::frame() const
{
    return m_picture->frame;
}

const QImage& PresentationModeViewController::overlay() const
{
    return m_picture->overlay;
}

int PresentationModeViewController::frameCount() const
{
    return m_picture->frames;
}

int PresentationModeViewController::scaledPaintCount() const
{
    return m_picture->scaledPaints;
}

void PresentationModeViewController::placeOverlays()
{
    int y = captionMargin;
    const int widest = std::max(0, width() - 2 * captionMargin);
    for (OverlayTextField* field : m_overlays) {
        const QSize size = field->sizeHint();
        field->setGeometry(captionMargin, y, std::min(size.width(), widest), size.height());
        field->raise();
        if (field->isVisible())
            y += size.height() + captionSpacing;
    }
}

void PresentationModeViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_mainScrollView->setGeometry(rect());
    placeOverlays();
}
