/*
 * Draws one title slide, centred at the largest size that fits inside the widget's inset, and
 * turns a click on it into the choice of an element in the inspector. showLayout builds a layer
 * tree for the current slide size, painting renders that stored tree, and hit testing goes through
 * the layers of the layout's items. A change to the layout, data or margin flag therefore shows
 * only after showLayout runs again.
 */
#include "playlist/ui/TitleSlidesMainView.h"

#include "platform/Layer.h"
#include "platform/LayerRenderer.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/TitleSlideTextLayer.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

TitleSlidesMainView::TitleSlidesMainView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleSlidesMainView"));
    setMinimumSize(320, 200);
    setAutoFillBackground(false);
}

TitleSlidesMainView::~TitleSlidesMainView() = default;

// In a box of 400 by 300 the ratio 16 by 9 gives a scale of min(25, 33.3) = 25, so the slide is
// 400 by 225 with 37.5 free above and below. An area used up by the insets or an empty ratio gives
// an empty rectangle.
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
    // An empty rectangle drops the tree, so paintEvent stops after the background.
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
    // Set after the translation, so the clip is in the slide's own coordinates with the origin at
    // its top left.
    painter.setClipRect(QRectF(QPointF(0, 0), m_masterRect.size()));
    LayerRenderer::render(painter, *m_slide, 0, m_masterRect.height());
}

int TitleSlidesMainView::elementAt(const QPointF& point) const
{
    if (!layout || !m_slide)
        return -1;
    // Layers are y-up inside the slide.
    const QPointF inSlide(point.x() - m_masterRect.left(), m_masterRect.bottom() - point.y());
    const auto& items = layout->items();
    // Later items are tried first, so the later one wins where frames overlap.
    for (int index = int(items.size()) - 1; index >= 0; --index) {
        const auto layer = items[size_t(index)].layer.lock();
        if (!layer)
            continue;
        const auto* text = dynamic_cast<const TitleSlideTextLayer*>(layer.get());
        QRectF frame = text ? text->outerFrame() : layer->frame();
        // A frame is relative to its superlayer, so each ancestor's origin is added up to and
        // including the root's.
        for (const Layer* above = layer->superlayer(); above; above = above->superlayer())
            frame.translate(above->frame().topLeft());
        if (frame.contains(inSlide))
            return index;
    }
    return -1;
}

void TitleSlidesMainView::mousePressEvent(QMouseEvent* event)
{
    const int index = elementAt(event->position());
    auto* controller = qobject_cast<TitleSlidesMainViewController*>(parentWidget());
    auto* split = controller ? qobject_cast<QSplitter*>(controller->parentWidget()) : nullptr;
    auto* inspector
        = split && split->count() > 2 ? qobject_cast<TitleSlidesInspectorViewController*>(split->widget(2)) : nullptr;
    if (inspector && index >= 0) {
        int element = -1;
        switch (layout->items()[size_t(index)].type) {
        case PlaylistTitleSlideLayoutType::Title:
            element = TitleSlidesInspectorViewController::title;
            break;
        case PlaylistTitleSlideLayoutType::Subtitle:
            element = TitleSlidesInspectorViewController::subtitle;
            break;
        case PlaylistTitleSlideLayoutType::Text:
            element = TitleSlidesInspectorViewController::text;
            break;
        case PlaylistTitleSlideLayoutType::Logo:
            element = TitleSlidesInspectorViewController::logo;
            break;
        default:
            break;
        }
        // toggleElement can rebuild the layer tree through showLayout, so the index is used up
        // before this call. Other kinds leave the inspector unchanged.
        if (element >= 0)
            inspector->toggleElement(element);
    }
    QWidget::mousePressEvent(event);
}
