#include "drawing/ui/DrawingView.h"

#include "drawing/DrawingTool.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

DrawingView::DrawingView(QWidget* parent)
    : QWidget(parent)
    , m_drawingTool(DrawingTool::make())
{
    setObjectName(QStringLiteral("DrawingView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

DrawingView::~DrawingView() = default;

bool DrawingView::isTracking() const
{
    return m_drawingTool->isTracking;
}

void DrawingView::updateVideoRect()
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    m_videoRect = m_videoSize.isEmpty() ? bounds : ImageLayer::aspectFitted(m_videoSize, bounds);
    m_drawingTool->setVideoRect(m_videoRect);
    update();
}

void DrawingView::updateVideoRectAsync()
{
    QPointer<DrawingView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updateVideoRect();
    });
}

void DrawingView::setSubVideoView(const std::shared_ptr<DrawingToolDelegate>& view)
{
    m_drawingTool->delegate = view;
}

void DrawingView::applyCleanOnPlay()
{
    if (Preferences::getBool(PreferenceIdentifier::DrawingTool::DrawingToolCleanOnPlay, false))
        m_drawingTool->cleanOnPlay();
}

void DrawingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The tree is laid out in the view's coordinates (its canvas is the video rectangle), y up.
    LayerRenderer::render(painter, *m_drawingTool->layer(), currentMediaTime(), height());
}

void DrawingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateVideoRect();
}
