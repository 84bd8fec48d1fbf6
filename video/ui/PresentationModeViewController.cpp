#include "video/ui/PresentationModeViewController.h"

#include "video/AngleLayoutCompositionInstruction.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/VideoScrollView.h"

#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr int captionMargin = 20;
constexpr int captionSpacing = 8;

} // namespace

// The document view of the scroll view: whatever the screen shows, painted fitted into its bounds.
class PresentationModeViewController::Picture : public QWidget {
public:
    explicit Picture(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("presentationPicture"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    Content content = Content::nothing;
    QImage frame;
    QImage overlay;
    QImage still;
    int frames = 0;

    // Where a picture of `size` lands.
    QRectF placeOf(const QSize& size) const { return rectWithAspectRatioInsideRect(QSizeF(size), QRectF(rect())); }
    // A new frame of the video as large as the last repaints only its place: the bars stay black.
    void updateFrame(const QImage& next)
    {
        const bool samePlace = content == Content::video && !frame.isNull() && frame.size() == next.size();
        const QRect place = placeOf(next.size()).toAlignedRect();
        content = Content::video;
        frame = next;
        still = QImage();
        ++frames;
        if (samePlace)
            update(place);
        else
            update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        if (content == Content::video && !frame.isNull()) {
            // Black only around the picture: a full-screen fill every frame costs as much again as the picture.
            const QRectF place = placeOf(frame.size());
            const QRect inside(QPoint(int(std::ceil(place.left())), int(std::ceil(place.top()))),
                QPoint(int(std::floor(place.right())) - 1, int(std::floor(place.bottom())) - 1));
            for (const QRect& bar : QRegion(rect()).subtracted(QRegion(inside)))
                painter.fillRect(bar, Qt::black);
        } else {
            painter.fillRect(rect(), Qt::black);
        }
        switch (content) {
        case Content::nothing:
            return;
        case Content::video:
            if (!frame.isNull())
                painter.drawImage(placeOf(frame.size()), frame);
            // The drawings cover the picture as they cover the window's.
            if (!overlay.isNull())
                painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(overlay.size()), bounds), overlay);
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
    m_picture->overlay = overlay;
    m_picture->update();
}

void PresentationModeViewController::showStillImage(const QImage& image)
{
    m_picture->content = Content::stillImage;
    m_picture->still = image;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->update();
}

void PresentationModeViewController::showTitleSlide(const QImage& slide)
{
    m_picture->content = Content::titleSlide;
    m_picture->still = slide;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->update();
}

void PresentationModeViewController::blank()
{
    m_picture->content = Content::nothing;
    m_picture->frame = QImage();
    m_picture->overlay = QImage();
    m_picture->still = QImage();
    m_picture->update();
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
