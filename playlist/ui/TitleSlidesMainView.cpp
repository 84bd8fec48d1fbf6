#include "playlist/ui/TitleSlidesMainView.h"

#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "playlist/PlaylistTitleSlideLayout.h"

#include <QPainter>

TitleSlidesMainView::TitleSlidesMainView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleSlidesMainView"));
    setMinimumSize(320, 200);
    setAutoFillBackground(false);
}

TitleSlidesMainView::~TitleSlidesMainView() = default;

QRectF TitleSlidesMainView::slideRect(const QRectF& area, const QSizeF& aspectRatio)
{
    const QRectF box = area.adjusted(inset, inset, -inset, -inset);
    if (box.isEmpty() || aspectRatio.isEmpty())
        return {};
    const double scale = std::min(box.width() / aspectRatio.width(), box.height() / aspectRatio.height());
    const QSizeF size = aspectRatio * scale;
    return QRectF(
        box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
}

void TitleSlidesMainView::showLayout()
{
    if (!layout)
        return;
    m_masterRect = slideRect(rect(), aspectRatio);
    const PlaylistTitleSlideData& content = data ? *data : PlaylistTitleSlideData::makePlaceholder();
    m_slide = m_masterRect.isEmpty() ? nullptr : layout->makeLayer(content, showMargins, false, m_masterRect.size());
    update();
}

void TitleSlidesMainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Text sizes follow the slide's size: the tree is made anew for the new size.
    showLayout();
}

void TitleSlidesMainView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    m_masterRect = slideRect(rect(), aspectRatio);
    painter.fillRect(m_masterRect, Qt::black);
    if (!m_slide)
        return;
    painter.translate(m_masterRect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), m_masterRect.size()));
    LayerRenderer::render(painter, *m_slide, 0, m_masterRect.height());
}
