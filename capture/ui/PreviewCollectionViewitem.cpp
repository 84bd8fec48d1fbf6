/*
 * Builds one fixed-size tile and steers what lies on its black picture area: picture, meters,
 * name, spinner and warnings. configure() fits the tile to a connection and starts the spinner;
 * frames then come in through enqueue() and sound levels through setAudioLevel(). showWarning()
 * hides the picture behind a warning and hideWarning() brings it back. A tile that is to serve
 * another connection goes through prepareForReuse() and then configure(). The overlays are placed
 * by hand, so an event filter on previewView places them again when its size changes.
 */
#include "capture/ui/PreviewCollectionViewitem.h"

#include "capture/CameraConnection.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureSample.h"
#include "platform/Localized.h"
#include "services/Appearance.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>

namespace {

// Rim in pixels around the picture area; the selection colour shows there.
constexpr int tileMargin = 3;

QLabel* iconLabel(QWidget* parent, QStyle::StandardPixmap icon, int side)
{
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(icon).pixmap(side, side));
    label->setFixedSize(side, side);
    label->hide();
    return label;
}

} // namespace

PreviewCollectionViewitem::PreviewCollectionViewitem(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QString::fromLatin1(identifier));
    // The rim comes on both sides: 320 + 2 × 3 by 180 + 2 × 3 gives a tile of 326 by 186.
    setFixedSize(previewWidth + 2 * tileMargin, previewHeight + 2 * tileMargin);

    previewView = new QWidget(this);
    previewView->setObjectName(QStringLiteral("previewView"));
    previewView->setGeometry(tileMargin, tileMargin, previewWidth, previewHeight);
    // The black fill shows beside or above and below a picture whose ratio differs from the
    // area's.
    previewView->setAutoFillBackground(true);
    QPalette black = previewView->palette();
    black.setColor(QPalette::Window, Qt::black);
    previewView->setPalette(black);
    previewView->installEventFilter(this);

    sourceName = new QLabel(previewView);
    sourceName->setObjectName(QStringLiteral("sourceName"));
    // Colours by palette rather than style sheet: the name is repainted with every frame under it.
    QPalette label = sourceName->palette();
    label.setColor(QPalette::WindowText, Qt::white);
    label.setColor(QPalette::Window, QColor(0, 0, 0, 120));
    sourceName->setPalette(label);
    sourceName->setAutoFillBackground(true);
    sourceName->setMargin(2);

    progress = new QProgressBar(previewView);
    progress->setObjectName(QStringLiteral("progress"));
    // An empty range makes the bar a busy indicator, as there is no progress to measure while
    // waiting for a picture.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(80, 8);
    progress->hide();

    configError = iconLabel(previewView, QStyle::SP_MessageBoxWarning, 20);
    configError->setObjectName(QStringLiteral("configError"));
    warning = iconLabel(previewView, QStyle::SP_MessageBoxCritical, 32);
    warning->setObjectName(QStringLiteral("warning"));
    warningText = new QLabel(localized("The source is not available", "Preview tile warning"), previewView);
    warningText->setObjectName(QStringLiteral("warningText"));
    QPalette white = warningText->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    warningText->setPalette(white);
    warningText->setAlignment(Qt::AlignCenter);
    warningText->hide();
    // The area got its size before the filter was installed, so the overlays are placed once here,
    // when all of them exist.
    layoutOverlays();
}

// 1920 × 1080 gives 0.5625 and an upright 1080 × 1920 about 1.78. A size not known yet, such as 0
// × 0, falls back to unknownAspectRatio, so there is no division by zero.
double PreviewCollectionViewitem::aspectRatio(double width, double height)
{
    return width > 0 && height > 0 ? height / width : unknownAspectRatio;
}

void PreviewCollectionViewitem::configure(const CameraConnection& connection)
{
    progress->show();
    sourceName->setText(connection.name);
    enabledAudioChannels = connection.enabledAudioChannels();
    rebuildAudioIndicators();

    videoSize = connection.inputSize();
    const double ratio = aspectRatio(videoSize.width(), videoSize.height());
    if (videoPreviewView)
        videoPreviewView->updateAspectConstraint(ratio);

    showConfigIssue(connection);

    // Every machine here can draw the pictures, so the tile always gets a picture view of its own; one it has
    // already starts afresh.
    if (videoPreviewView) {
        videoPreviewView->startAfresh();
    } else {
        videoPreviewView = new VideoPreviewView(nullptr, previewView);
        // Directly under the name, which is the oldest overlay, the picture also stays below the
        // spinner and the warnings.
        videoPreviewView->stackUnder(sourceName);
    }
    videoPreviewView->applyConstraints(previewView, ratio);
    // Needed again after the picture view is made: that view was put right under the name and so
    // above the meters built earlier. New meters go between the two.
    rebuildAudioIndicators();
}

void PreviewCollectionViewitem::showConfigIssue(const CameraConnection& connection)
{
    const auto issue = connection.connectionWarning();
    configError->setVisible(issue.has_value());
    configError->setToolTip(issue.value_or(QString()));
}

// Leaves the name, meters, spinner and setup icon alone, since configure() sets them for the next
// connection. The picture view is kept and shown again, because showWarning() may have hidden it.
void PreviewCollectionViewitem::prepareForReuse()
{
    sourceAway = false;
    setSelected(false);
    warning->hide();
    warningText->hide();
    if (videoPreviewView) {
        videoPreviewView->startAfresh();
        videoPreviewView->show();
    }
}

void PreviewCollectionViewitem::showWarning()
{
    if (videoPreviewView)
        videoPreviewView->hide();
    // A source not available sends no sound: its meters must not hold what it sent before.
    for (auto* meter : audioChannelIndicators)
        meter->setValue(0);
    warning->show();
    warningText->show();
    progress->hide();
}

void PreviewCollectionViewitem::hideWarning()
{
    // Without this return, a call on a tile with no warning would start the spinner again over a
    // running picture. The spinner shown below lasts until the next enqueue().
    if (warning->isHidden())
        return;
    warning->hide();
    warningText->hide();
    progress->show();
    if (videoPreviewView)
        videoPreviewView->show();
}

bool PreviewCollectionViewitem::isShowingWarning() const
{
    // isHidden() tells whether the icon itself was hidden, so the answer is right even while the
    // tile or its window is not on screen.
    return !warning->isHidden();
}

// Shares the icon with showConfigIssue(), and configure() resets both icon and border, so this has
// to be called after configure() to last.
void PreviewCollectionViewitem::showNotInPresetWarning()
{
    configError->show();
    configError->setToolTip(localized("This is a preview of the selected camera. It is not currently in the preset. "
                                      "Click add to preset to use it for capture!",
        "Warning when previewing camera that is not in preset"));
    if (videoPreviewView)
        videoPreviewView->setBorder(Appearance::shared().orange, 2);
}

// Replaces all meters, so their levels are lost and pointers taken from audioChannelIndicators
// before the call are no longer valid. A negative channel count gives no meters.
void PreviewCollectionViewitem::rebuildAudioIndicators()
{
    for (auto* indicator : audioChannelIndicators)
        delete indicator;
    audioChannelIndicators.clear();
    previewView->update();
    const int count = std::max(enabledAudioChannels, 0);
    for (int channel = 0; channel < count; ++channel) {
        // Distance from the right edge, 10 per channel: with two channels in a width of 320,
        // channel 0 stands at x = 300 and channel 1 at 310, each 8 wide with a gap of 2.
        const int offset = (count - channel) * 10;
        auto* indicator = new VerticalLevelIndicator(previewView);
        // The 80 × 8 bar turned upright.
        indicator->setGeometry(previewView->width() - offset, 30, 8, 80);
        indicator->initialX = offset;
        indicator->setRange(0, 50);
        indicator->setWarningValue(30);
        indicator->setCriticalValue(40);
        // Below the range, so the meter draws empty until the first level arrives.
        indicator->setValue(-20);
        indicator->stackUnder(sourceName);
        indicator->show();
        audioChannelIndicators.push_back(indicator);
    }
}

// A level for a channel without a meter is dropped, as the number of meters changes with each
// configured connection. A disabled meter keeps its last value.
void PreviewCollectionViewitem::setAudioLevel(int channel, float level)
{
    if (channel < 0 || channel >= int(audioChannelIndicators.size()))
        return;
    auto* indicator = audioChannelIndicators[std::size_t(channel)];
    if (indicator->isEnabled())
        indicator->setValue(level);
}

// Feeds only the first picture, the single one a view without a layout has. A warning stays up and
// the picture stays hidden until hideWarning() is called; before configure() there is no picture
// view and the frame is dropped.
void PreviewCollectionViewitem::enqueue(const CaptureVideoSample& sample)
{
    progress->hide();
    if (videoPreviewView && !videoPreviewView->views().empty())
        videoPreviewView->views().front()->enqueue(sample);
}

void PreviewCollectionViewitem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

bool PreviewCollectionViewitem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewView && event->type() == QEvent::Resize) {
        // Keeps each meter at its distance from the right edge; only x changes.
        for (auto* indicator : audioChannelIndicators)
            indicator->move(previewView->width() - int(indicator->initialX), indicator->y());
        layoutOverlays();
    }
    return QFrame::eventFilter(watched, event);
}

// Fills the whole tile, but child widgets paint later and previewView is opaque, so the colour
// remains visible only as the rim.
void PreviewCollectionViewitem::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

// In an area of 320 × 180 the name takes y 156 to 174, the spinner starts at (120, 86), the
// warning icon at (144, 58) and its text at y = 94, just below the middle.
void PreviewCollectionViewitem::layoutOverlays()
{
    const int width = previewView->width();
    const int height = previewView->height();
    sourceName->setGeometry(6, height - 24, width - 12, 18);
    progress->move((width - progress->width()) / 2, (height - progress->height()) / 2);
    configError->move(6, 6);
    warning->move((width - warning->width()) / 2, height / 2 - warning->height());
    warningText->setGeometry(6, height / 2 + 4, width - 12, 18);
}
