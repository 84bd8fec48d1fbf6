#include "video/ui/PresentationModeViewController.h"

#include "video/AngleLayoutCompositionInstruction.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/VideoScrollView.h"

#include <QPainter>
#include <QResizeEvent>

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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        switch (content) {
        case Content::nothing:
            return;
        case Content::video:
            if (!frame.isNull())
                painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(frame.size()), bounds), frame);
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
    m_picture->content = Content::video;
    m_picture->frame = frame;
    m_picture->still = QImage();
    ++m_picture->frames;
    m_picture->update();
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
