/*
 * Holds the picture widgets and a border widget above them, and fits itself into a container.
 * Layout runs in two steps: layoutInContainer() sets this view's rectangle from the container's
 * size and the ratio, and the resize that follows makes layoutPreviews() place the pictures inside
 * it. An event filter on the container starts the first step again when the container changes
 * size.
 */
#include "capture/ui/VideoPreviewView.h"

#include "capture/ui/SampleBufferPreviewView.h"
#include "video/AngleLayout.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

// Paints the border of its parent over the pictures.
class PreviewBorder final : public QWidget {
public:
    PreviewBorder(VideoPreviewView* parent)
        : QWidget(parent)
        , m_view(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!(m_view->borderWidth() > 0) || !m_view->borderColor().isValid())
            return;
        QPainter painter(this);
        const double width = m_view->borderWidth();
        painter.setPen(QPen(m_view->borderColor(), width));
        // Moved in by half the pen width, since a pen draws on both sides of its line: a border of
        // 2 is inset by 1 and lies wholly inside.
        painter.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }

private:
    VideoPreviewView* m_view;
};

} // namespace

VideoPreviewView::VideoPreviewView(std::shared_ptr<AngleLayout> layout, QWidget* parent)
    : QWidget(parent)
    , m_angleLayout(std::move(layout))
{
    // Without a layout there is exactly one picture. The number is fixed here, so the layout must
    // not have fewer positions later on.
    const std::size_t count = m_angleLayout ? m_angleLayout->positions.size() : 1;
    m_views.resize(count, nullptr);
    // From the last position to the first, so that the first position's picture lies on top.
    for (std::size_t index = count; index-- > 0;)
        m_views[index] = new SampleBufferPreviewView(this);
    // Made after the pictures, so it lies over them.
    m_border = new PreviewBorder(this);
    m_border->hide();
    layoutPreviews();
}

VideoPreviewView::~VideoPreviewView()
{
    // The pointer turns null by itself when the container is destroyed first.
    if (m_container)
        m_container->removeEventFilter(this);
}

void VideoPreviewView::applyConstraints(QWidget* container, double ratio)
{
    if (!container || !std::isfinite(ratio))
        return;
    if (m_container && m_container != container)
        m_container->removeEventFilter(this);
    // Reparenting hides a widget, which is one reason for the show() at the end.
    if (parentWidget() != container)
        setParent(container);
    m_container = container;
    container->installEventFilter(this);
    m_aspectRatio = ratio;
    layoutInContainer();
    show();
}

// Before applyConstraints() has given a container, this only stores the ratio.
void VideoPreviewView::updateAspectConstraint(double ratio)
{
    if (!std::isfinite(ratio))
        return;
    m_aspectRatio = ratio;
    layoutInContainer();
}

void VideoPreviewView::flushAll()
{
    for (auto* view : m_views)
        view->flush();
}

void VideoPreviewView::startAfresh()
{
    for (auto* view : m_views)
        view->startAfresh();
    if (m_borderWidth > 0)
        setBorder(QColor(), 0);
}

void VideoPreviewView::setBorder(const QColor& color, double width)
{
    m_borderColor = color;
    m_borderWidth = width;
    // Shown only with a border: over a live picture every frame repaints it.
    m_border->setVisible(width > 0 && color.isValid());
    m_border->update();
}

bool VideoPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        layoutInContainer();
    return QWidget::eventFilter(watched, event);
}

void VideoPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPreviews();
}

void VideoPreviewView::layoutInContainer()
{
    // A ratio of zero or less is stored by the callers but leaves the geometry as it was.
    if (!m_container || !m_aspectRatio || !(*m_aspectRatio > 0))
        return;
    const QSizeF outer = m_container->size();
    // The largest rectangle of the ratio inside the container.
    double width = outer.width();
    double height = width * *m_aspectRatio;
    // Full width is tried first. In 320 × 180 a ratio of 0.75 would need a height of 240, so the
    // height becomes 180, the width 240 and the left edge 40.
    if (height > outer.height()) {
        height = outer.height();
        width = height / *m_aspectRatio;
    }
    const QRectF frame((outer.width() - width) / 2, (outer.height() - height) / 2, width, height);
    setGeometry(frame.toRect());
}

void VideoPreviewView::layoutPreviews()
{
    const QSizeF size = this->size();
    m_border->setGeometry(rect());
    m_border->raise();
    if (!m_angleLayout) {
        m_views.front()->setGeometry(rect());
        return;
    }
    // Stands in for a missing size, so the divisions below stay defined.
    const double layoutWidth = m_angleLayout->width > 0 ? m_angleLayout->width : 1;
    const double layoutHeight = m_angleLayout->height > 0 ? m_angleLayout->height : 1;
    for (std::size_t index = 0; index < m_views.size(); ++index) {
        const AnglePosition& position = m_angleLayout->positions[index];
        // x and y are fractions of this view, while the scale counts in the layout's units: in a
        // view 320 wide, x = 0.5 and scale 1 in a layout 2 wide give a picture from 160, 160 wide.
        const QRectF frame(size.width() * position.x, size.height() * position.y,
            size.width() * position.scale / layoutWidth, size.height() * position.scale / layoutHeight);
        m_views[index]->setGeometry(frame.toRect());
    }
}
