/*
 * Lets the user step through one video's frames and collect field colours from them. The slider,
 * or a caller, chooses a time; showFrame() fetches that frame, keeps it at full size for picking
 * and draws a scaled copy with the swatches for that time. Picks go into a private copy of the
 * video's colours, which endEditing() hands back to the video. Switching videos therefore has to
 * pass through endEditing() before anything else changes.
 */
#include "video/ui/AngleVideoFieldColorsViewController.h"

#include "media/MediaAsset.h"
#include "platform/Localized.h"
#include "services/ColorExtensions.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AssetImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The slider counts tenths of a second.
constexpr double sliderStepsPerSecond = 10;

} // namespace

AngleVideoFieldColorsViewController::AngleVideoFieldColorsViewController(QWidget* parent)
    : QWidget(parent)
    , m_picture(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_timeLabel(new QLabel(this))
    , m_swatches(new QWidget(this))
    , m_swatchLayout(new QHBoxLayout(m_swatches))
{
    setObjectName(QStringLiteral("AngleVideoFieldColorsViewController"));
    m_picture->setObjectName(QStringLiteral("frame"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 180);
    // A label's pixmap otherwise sets its size hints, and since the pixmap is rescaled on each
    // resize, the label could then not shrink below the last picture.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->installEventFilter(this);
    m_slider->setObjectName(QStringLiteral("timeSlider"));
    m_slider->setEnabled(false);
    m_swatches->setObjectName(QStringLiteral("fieldColors"));
    m_swatchLayout->setContentsMargins(0, 0, 0, 0);
    m_swatchLayout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_slider, 1);
    bottom->addWidget(m_timeLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_swatches);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_video)
            showFrame(value / sliderStepsPerSecond);
    });
}

AngleVideoFieldColorsViewController::~AngleVideoFieldColorsViewController() = default;

void AngleVideoFieldColorsViewController::setAngleVideo(const std::shared_ptr<AngleVideo>& video)
{
    // Must come before m_video is replaced, since pending edits are saved on the video that
    // m_video still points to.
    endEditing();
    m_video = video;
    if (!m_video)
        return;
    // Edits go to a copy, so the video's own colours stay as they are until endEditing().
    m_edited = std::make_shared<AngleVideoFieldColor>();
    if (m_video->fieldColor)
        *m_edited = *m_video->fieldColor;
    {
        // Setting range and value would emit valueChanged and load frames for a half-configured
        // slider; the single showFrame(0) below does it once. A duration of 12.34 s gives
        // floor(123.4) = 123 steps, so the last position is 12.3 s; a negative duration gives an
        // empty range.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, int(std::floor(std::max(0.0, m_video->originalDuration) * sliderStepsPerSecond)));
        m_slider->setValue(0);
        m_slider->setEnabled(m_video->asset != nullptr);
    }
    showFrame(0);
}

void AngleVideoFieldColorsViewController::showFrame(double time)
{
    if (!m_video)
        return;
    m_time = time;
    // m_frame stays unscaled because pickColor() reads its pixels and a resize scales from it
    // again.
    m_frame = m_video->asset ? AssetImages::previewImage(*m_video->asset, MediaTime::fromSeconds(time, 600))
                             : AssetImages::emptyMOV();
    m_picture->setPixmap(QPixmap::fromImage(m_frame).scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_timeLabel->setText(Functions::timeString(time));
    showColors();
}

void AngleVideoFieldColorsViewController::showFrame()
{
    if (!m_video || !m_time)
        return;
    // The video's colours may have been replaced meanwhile (a rescan): edits not saved yet give way to them.
    if (!m_changed) {
        m_edited = std::make_shared<AngleVideoFieldColor>();
        if (m_video->fieldColor)
            *m_edited = *m_video->fieldColor;
    }
    showFrame(*m_time);
}

void AngleVideoFieldColorsViewController::setSelecting(bool selecting)
{
    m_isSelecting = selecting;
    m_picture->setCursor(selecting ? Qt::CrossCursor : Qt::ArrowCursor);
}

void AngleVideoFieldColorsViewController::pickColor(const QPoint& point)
{
    // valid() is false for a null frame as well as for a point outside it, so clicks beside the
    // picture end here.
    if (!m_video || !m_time || !m_edited || !m_frame.valid(point))
        return;
    m_edited->add({ m_frame.pixelColor(point).toRgb() }, *m_time);
    m_changed = true;
    showColors();
}

std::vector<QColor> AngleVideoFieldColorsViewController::shownColors() const
{
    if (!m_edited || !m_time)
        return {};
    return m_edited->colorsAt(*m_time).value_or(std::vector<QColor> {});
}

void AngleVideoFieldColorsViewController::endEditing()
{
    // Saving has to precede the resets below. The edited object itself is handed to the video, not
    // a copy; dropping m_edited afterwards keeps later picks from changing it. Without a pick the
    // video is not written at all.
    if (m_video && m_changed && m_edited) {
        m_video->fieldColor = m_edited;
        // A write failure is logged; the colours stay in use.
        (void)m_video->saveFieldColor();
    }
    m_video.reset();
    m_edited.reset();
    m_changed = false;
    m_time.reset();
    m_frame = QImage();
    m_picture->clear();
    m_timeLabel->clear();
    m_slider->setEnabled(false);
    showColors();
}

bool AngleVideoFieldColorsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress && m_isSelecting && !m_frame.isNull()) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        // The picture is scaled into the label, centred, keeping its aspect ratio.
        const QSize shown = m_frame.size().scaled(m_picture->size(), Qt::KeepAspectRatio);
        const QPointF origin((m_picture->width() - shown.width()) / 2.0, (m_picture->height() - shown.height()) / 2.0);
        if (shown.width() > 0 && shown.height() > 0) {
            // A 1920 × 1080 frame in an 800 × 600 label is shown at 800 × 450 with its origin at
            // (0, 75). A click at (400, 300) is (400, 225) in the picture and pixel (960, 540) of
            // the frame.
            const QPointF inFrame = (at - origin);
            pickColor(QPoint(int(inFrame.x() * m_frame.width() / shown.width()),
                int(inFrame.y() * m_frame.height() / shown.height())));
        }
        return true;
    }
    // Scaling starts from the full frame, as scaling the last pixmap again would blur it a little
    // more each time. The event is not consumed, so the label still handles its own resize.
    if (watched == m_picture && event->type() == QEvent::Resize && !m_frame.isNull())
        m_picture->setPixmap(
            QPixmap::fromImage(m_frame).scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return QWidget::eventFilter(watched, event);
}

void AngleVideoFieldColorsViewController::showColors()
{
    // The last item is the stretch added in the constructor and has to stay. A layout item does
    // not own its widget, so both are deleted, the widget first because it is reached through the
    // item.
    while (m_swatchLayout->count() > 1) {
        QLayoutItem* item = m_swatchLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const QColor& color : shownColors()) {
        auto* swatch = new QLabel(m_swatches);
        swatch->setObjectName(QStringLiteral("fieldColor"));
        swatch->setFixedSize(28, 28);
        swatch->setToolTip(hexString(color));
        swatch->setStyleSheet(QStringLiteral("background-color: #%1; border: 1px solid gray;").arg(hexString(color)));
        // Inserting by index keeps the swatches in colour order and ahead of the stretch, which
        // pushes them to the left.
        m_swatchLayout->insertWidget(index++, swatch);
    }
}
