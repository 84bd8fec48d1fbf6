/*
 * Walks the user through choosing a video, picking field colours on three screenshots and saving
 * them. m_wizard holds the step and the colours; this widget asks it whether a step may be left,
 * advances it and then redraws everything from its state in showLook(). Two pictures are kept:
 * m_currentImage is the untouched screenshot, m_shownImage what is on screen, possibly with the
 * picked colours keyed out. Keying runs on a serial queue, and a generation counter, changed only
 * on the main thread, discards results that come too late.
 */
#include "video/ui/FieldColorWizardViewController.h"

#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Document.h"
#include "platform/Localized.h"
#include "platform/SerialQueue.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistAngleVideos.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/ColorExtensions.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/Angles.h"
#include "video/AssetImages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char* const wizardComment = "angle video color detection wizard";

QString pickTitle()
{
    return localized("Please select the main colors identifying the field in this screenshot. Click skip if there is "
                     "no field in the screenshot.",
        wizardComment);
}

// The two states of a step indicator: a filled green dot for a passed step, an empty ring otherwise.
QPixmap indicatorPixmap(bool done)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(done ? QColor(40, 160, 60) : QColor(150, 150, 150), 1.5));
    painter.setBrush(done ? QColor(60, 200, 80) : Qt::transparent);
    // With half the 1.5 pen on either side, the ring spans 0.75 to 13.25 and so fits the 14 pixel
    // pixmap without being cut off.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return pixmap;
}

QWidget* textView(const QString& name, const QString& text, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    auto* label = new QLabel(text, view);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(1);
    return view;
}

// The premultiplied mean of the pixels of `area` (clipped to the picture); nothing when no pixel is inside.
std::optional<QColor> areaAverage(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return std::nullopt;
    // Premultiplied values weight each pixel by its opacity, so transparent pixels add no colour.
    // One opaque (200, 100, 0) among three transparent pixels averages to (50, 25, 0) with alpha
    // 64. The returned colour is still premultiplied, and the caller has to divide by alpha. The
    // 32-bit format is also what lets rows be read as QRgb.
    const QImage pixels = image.copy(inside).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double red = 0, green = 0, blue = 0, alpha = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            red += qRed(row[x]);
            green += qGreen(row[x]);
            blue += qBlue(row[x]);
            alpha += qAlpha(row[x]);
        }
    }
    const double count = double(pixels.width()) * pixels.height();
    QColor mean;
    mean.setRgb(int(std::lround(red / count)), int(std::lround(green / count)), int(std::lround(blue / count)),
        int(std::lround(alpha / count)));
    return mean;
}

} // namespace

FieldColorWizardViewController::FieldColorWizardViewController(QWidget* parent)
    : QWidget(parent)
    , m_mainTitle(new QLabel(this))
    , m_views(new QStackedWidget(this))
    , m_assetPopUpButton(new QComboBox)
    , m_btnNext(new QPushButton(this))
    , m_btnSkip(new QPushButton(localized("Skip", "Skip button"), this))
    , m_btnCancel(new QPushButton(this))
{
    m_previewQueue = std::make_unique<SerialQueue>("field colour wizard preview");
    setObjectName(QStringLiteral("FieldColorWizardViewController"));
    setFocusPolicy(Qt::StrongFocus);
    m_mainTitle->setObjectName(QStringLiteral("mainTitle"));
    m_mainTitle->setWordWrap(true);
    QFont titleFont = m_mainTitle->font();
    titleFont.setBold(true);
    m_mainTitle->setFont(titleFont);

    auto* indicators = new QHBoxLayout;
    // The label of a step sits at m_steps[step - 1]; showLook() and isStepIndicatorDone() rely on
    // that order.
    for (int step = 1; step <= FieldColorWizard::saveStep; ++step) {
        auto* indicator = new QLabel(this);
        indicator->setObjectName(QStringLiteral("step%1").arg(step));
        indicators->addWidget(indicator);
        m_steps.push_back(indicator);
    }
    indicators->addStretch(1);

    m_viewWelcome = textView(QStringLiteral("viewWelcome"),
        localized("This wizard helps you set the colors of the playing field of an angle video, so that drawings "
                  "can go under the players. You pick the field on three screenshots of the video.",
            wizardComment),
        m_views);
    m_viewAsset = new QWidget(m_views);
    m_viewAsset->setObjectName(QStringLiteral("viewAsset"));
    m_assetPopUpButton->setParent(m_viewAsset);
    m_assetPopUpButton->setObjectName(QStringLiteral("assetPopUpButton"));
    auto* assetLayout = new QVBoxLayout(m_viewAsset);
    assetLayout->addStretch(1);
    assetLayout->addWidget(m_assetPopUpButton);
    assetLayout->addStretch(1);
    // One page serves all three screenshot steps; only its picture and colour list change between
    // them.
    m_viewImage = makeImageView();
    m_viewValidate = textView(QStringLiteral("viewValidate"),
        localized("The colors you picked replace the field colors of the video.", wizardComment), m_views);
    m_viewDone = textView(QStringLiteral("viewDone"),
        localized("The field colors of the video are saved.", wizardComment), m_views);
    for (QWidget* view : { m_viewWelcome, m_viewAsset, m_viewImage, m_viewValidate, m_viewDone })
        m_views->addWidget(view);

    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    m_btnSkip->setObjectName(QStringLiteral("btnSkip"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnNext->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(m_btnSkip);
    buttons->addWidget(m_btnNext);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(indicators);
    layout->addWidget(m_mainTitle);
    layout->addWidget(m_views, 1);
    layout->addLayout(buttons);

    connect(m_btnNext, &QPushButton::clicked, this, [this] { nextStep(); });
    connect(m_btnSkip, &QPushButton::clicked, this, [this] { skipScreenshot(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { cancelWizard(); });
    // activated fires only on a choice by the user, so refilling the pop-up or setting its index
    // in code does not change the chosen video. viewWillAppear() calls assetChosen() itself where
    // that is wanted.
    connect(m_assetPopUpButton, &QComboBox::activated, this, [this](int index) { assetChosen(index); });
    // Comes last because it ends in showLook(), which touches the pages, buttons, indicators and
    // colour list created above.
    resetWizard();
}

FieldColorWizardViewController::~FieldColorWizardViewController() = default;

QWidget* FieldColorWizardViewController::makeImageView()
{
    auto* view = new QWidget(m_views);
    view->setObjectName(QStringLiteral("viewImage"));
    m_imageView = new QLabel(view);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setMinimumSize(480, 270);
    m_imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_imageView->setCursor(Qt::CrossCursor);
    // The filter brings clicks and resizes of the plain label to this class; the one on the list
    // below catches the delete keys before the list handles them.
    m_imageView->installEventFilter(this);
    m_colorTableView = new QListWidget(view);
    m_colorTableView->setObjectName(QStringLiteral("colorTableView"));
    m_colorTableView->setFixedWidth(140);
    m_colorTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_colorTableView->installEventFilter(this);
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imageView, 1);
    layout->addWidget(m_colorTableView);
    return view;
}

// Returns to the start without touching the list of videos or the pop-up. The chosen video is
// forgotten although the pop-up may still show one, which is why nextStep() can choose it again.
// Raising the generation makes a preview still being computed drop its result.
void FieldColorWizardViewController::resetWizard()
{
    m_wizard.reset();
    m_currentAsset.reset();
    m_currentAngleVideo.reset();
    m_document.clear();
    m_currentImage.reset();
    ++m_previewGeneration;
    m_previewPending = false;
    showLook();
}

void FieldColorWizardViewController::viewWillAppear(Document* document)
{
    m_document = document;
    if (auto* project = qobject_cast<ProjectDocument*>(document))
        m_angleVideos = project->projectAngles().angles()->allVideos();
    else if (auto* playlist = qobject_cast<PlaylistDocument*>(document); playlist && playlist->playlist())
        m_angleVideos = playlistAngleVideos(playlist->playlist()->highlights());
    // Row n of the pop-up stands for m_angleVideos[n], so both have to be refilled together and in
    // the same order.
    m_assetPopUpButton->clear();
    for (const auto& video : m_angleVideos)
        m_assetPopUpButton->addItem(QFileInfo(video->url).fileName());
    // The preferred video, else the one chosen before, stays selected.
    const auto position = [this](const std::shared_ptr<AngleVideo>& video) {
        const auto found = std::find(m_angleVideos.begin(), m_angleVideos.end(), video);
        // Videos are matched by identity, not by file. No video, or one that is not in the list,
        // gives -1, which lets the next candidate have its turn.
        return video && found != m_angleVideos.end() ? int(found - m_angleVideos.begin()) : -1;
    };
    int index = position(m_preferredAngleVideo);
    if (index < 0)
        index = position(m_currentAngleVideo);
    if (index >= 0)
        m_assetPopUpButton->setCurrentIndex(index);
    // Before the screenshots the chosen video follows the pop-up, so what it shows is what is used.
    if (m_wizard.currentStep() <= 2)
        assetChosen(m_assetPopUpButton->currentIndex());
}

void FieldColorWizardViewController::assetChosen(int index)
{
    // An index out of range, such as the -1 of an empty pop-up, clears both video and asset, so
    // the two never belong to different videos.
    m_currentAngleVideo = index >= 0 && index < int(m_angleVideos.size()) ? m_angleVideos[size_t(index)] : nullptr;
    m_currentAsset = m_currentAngleVideo ? m_currentAngleVideo->trimmedAsset() : nullptr;
}

std::optional<double> FieldColorWizardViewController::duration() const
{
    if (!m_currentAsset)
        return std::nullopt;
    return m_currentAsset->duration().seconds();
}

// Leaves the current step if it may be left. The order matters: the last step only closes and
// resets, then a missing video is filled in, then the wizard can object, and only then are the
// colours saved. Each early return after an alert keeps the step, so the user can correct the
// cause and press the button again.
void FieldColorWizardViewController::nextStep()
{
    const int step = m_wizard.currentStep();
    if (step == FieldColorWizard::doneStep) {
        // As a top-level widget this is its own window and is only reset; inside another window,
        // that window is closed.
        if (window() != this)
            window()->close();
        resetWizard();
        return;
    }
    // After a reset the pop-up can show a video that was never chosen again, so what it shows is
    // taken now.
    if (step == 2 && (!m_currentAsset || !m_currentAngleVideo))
        assetChosen(m_assetPopUpButton->currentIndex());
    switch (m_wizard.blocker(m_currentAsset != nullptr)) {
    case FieldColorWizard::Blocker::noVideo:
        showAlert(localized("No video was selected, please make sure you select a video before you continue.",
            wizardComment));
        return;
    case FieldColorWizard::Blocker::noColor:
        showAlert(localized("You need to select at least 1 color identifying the field. If there is no field in the "
                            "image click the Skip button.",
            wizardComment));
        return;
    case FieldColorWizard::Blocker::none:
        break;
    }
    if (step == FieldColorWizard::saveStep && m_currentAngleVideo && m_currentAsset) {
        // duration() has a value here because m_currentAsset was just checked. A failed save
        // returns before showStep(), so the picked colours and the step remain for another try.
        const auto saved = m_wizard.save(*m_currentAngleVideo, *duration());
        if (!saved) {
            showAlert(saved.error().localizedDescription());
            return;
        }
    }
    showStep();
}

void FieldColorWizardViewController::showStep()
{
    const std::optional<double> time = m_wizard.showNextStep(duration());
    // The page is switched before the screenshot is taken, because showImage() scales to the size
    // of the picture label; should the layout change that size later, the resize handler scales
    // again.
    showLook();
    if (time)
        takeScreenshot(*time);
}

// The step's view, title, buttons and indicators.
void FieldColorWizardViewController::showLook()
{
    const int step = m_wizard.currentStep();
    // Indexed by step - 1, with the screenshot page repeated for steps 3 to 5. The clamp keeps a
    // step outside 1 to 7 within the array.
    QWidget* views[] = { m_viewWelcome, m_viewAsset, m_viewImage, m_viewImage, m_viewImage, m_viewValidate, m_viewDone };
    m_views->setCurrentWidget(views[std::clamp(step, 1, 7) - 1]);
    switch (step) {
    case 1:
        m_mainTitle->setText(localized("Welcome to the field color wizard", "greeting in the field color wizard"));
        break;
    case 2:
        m_mainTitle->setText(localized("Please select the video you want to select the colors for.", wizardComment));
        break;
    case 6:
        m_mainTitle->setText(localized("Save your changes?", wizardComment));
        break;
    case 7:
        m_mainTitle->setText(localized("All done!", wizardComment));
        break;
    default:
        m_mainTitle->setText(pickTitle());
        break;
    }
    m_btnSkip->setEnabled(m_wizard.isScreenshotStep());
    m_btnNext->setText(step == 6   ? localized("Save", "button")
            : step == 7            ? localized("Close", "button")
                                   : localized("Next", "Next button"));
    m_btnCancel->setText(step == 7 ? localized("Restart", "button") : localized("Cancel", "Cancel button"));
    for (int index = 0; index < int(m_steps.size()); ++index) {
        // At step 4 the dots of steps 1 to 3 are filled and the current one is still a ring; at
        // step 7 all are filled. The state is also stored as a property, since
        // isStepIndicatorDone() cannot read it from the pixmap.
        const bool done = step == 7 || index + 1 < step;
        m_steps[size_t(index)]->setPixmap(indicatorPixmap(done));
        m_steps[size_t(index)]->setProperty("done", done);
    }
    reloadColorTable();
}

bool FieldColorWizardViewController::isStepIndicatorDone(int step) const
{
    return step >= 1 && step <= int(m_steps.size()) && m_steps[size_t(step - 1)]->property("done").toBool();
}

QWidget* FieldColorWizardViewController::visibleStepView() const
{
    return m_views->currentWidget();
}

void FieldColorWizardViewController::takeScreenshot(double time)
{
    // Cleared first, so that without an asset no earlier screenshot is left for
    // deleteSelectedColor() to preview.
    m_currentImage.reset();
    if (!m_currentAsset)
        return;
    // The frame of the composition's video at `time`: the placeholder picture where it shows none.
    const MediaTime at = MediaTime::fromSeconds(time, 10000);
    QImage image = AssetImages::emptyMOV();
    // Only the first video track is looked at. The placeholder stays when there is no track, no
    // segment at that time or a segment without an asset. The frame is read from the segment's own
    // asset, so the time has to be converted with sourceTime().
    const auto tracks = m_currentAsset->tracks(MediaTrack::Kind::Video);
    if (!tracks.empty())
        if (const CompositionSegment* segment = tracks.front()->segmentAt(at); segment && segment->asset)
            image = AssetImages::previewImage(*segment->asset, segment->sourceTime(at));
    showScreenshot(image);
}

void FieldColorWizardViewController::showScreenshot(const QImage& image)
{
    // A preview of the screenshot before must not land on this one.
    ++m_previewGeneration;
    m_previewPending = false;
    // Kept apart from the shown picture: previews replace only m_shownImage, so the unkeyed
    // screenshot stays available when a colour is deleted.
    m_currentImage = image;
    showImage(image);
}

void FieldColorWizardViewController::skipScreenshot()
{
    // Without an asset the wizard is given a duration of 0. If it returns no time, the present
    // picture stays.
    const auto time = m_wizard.skipScreenshot(duration().value_or(0));
    if (time)
        takeScreenshot(*time);
}

void FieldColorWizardViewController::cancelWizard()
{
    // On the last step this button reads "Restart", and there is nothing left to confirm.
    if (m_wizard.currentStep() == FieldColorWizard::doneStep) {
        resetWizard();
        return;
    }
    // The answer arrives later, when the widget may already be deleted; the QPointer is then null
    // and the callback does nothing.
    QPointer<FieldColorWizardViewController> self(this);
    Functions::confirmAsync(localized("Are you sure you want to stop the wizard? No changes will be made to the color "
                                      "selection of the video.",
                                wizardComment),
        window(), [self](bool yes) {
            if (!self || !yes)
                return;
            if (self->window() != self)
                self->window()->close();
            self->resetWizard();
        });
}

// Where the picture lies within the label: as large as fits, centred, in fractional pixels. A 1000
// × 1000 picture in a 480 × 270 label is 270 × 270 with its left edge at 105. Both drawing and
// picking use it, so a click lands on the pixel the user sees.
QRectF FieldColorWizardViewController::drawnImageRect() const
{
    if (m_shownImage.isNull())
        return {};
    const QSizeF size = QSizeF(m_shownImage.size()).scaled(QSizeF(m_imageView->contentsRect().size()), Qt::KeepAspectRatio);
    const QRectF area = m_imageView->contentsRect();
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height());
}

void FieldColorWizardViewController::pickColor(const QPointF& point)
{
    if (!m_wizard.isScreenshotStep() || m_shownImage.isNull())
        return;
    // Picks are made on the shown picture, so a spot that has already been keyed out is
    // transparent and is ignored below. A new preview builds on this picture too.
    const QImage image = m_shownImage;
    const QRectF drawn = drawnImageRect();
    if (drawn.width() <= 0 || drawn.height() <= 0)
        return;
    // A 1920 × 1080 picture drawn 480 × 270 at the origin is scaled by 4: a click at (100, 50)
    // becomes (400, 200), and the block averaged below covers columns 399 to 400 and rows 199 to
    // 200.
    const double x = (point.x() - drawn.left()) * image.width() / drawn.width();
    const double y = (point.y() - drawn.top()) * image.height() / drawn.height();
    // The far edges are allowed: x = 1920 in a picture 1920 wide asks for columns 1919 and 1920,
    // and areaAverage() clips that to column 1919. At x = 0, columns -1 and 0 are clipped to
    // column 0.
    if (x < 0 || x > image.width() || y < 0 || y > image.height())
        return;
    // The 2 × 2 pixels around the point; a keyed (transparent) spot adds nothing.
    const auto mean = areaAverage(image, QRect(int(std::floor(x)) - 1, int(std::floor(y)) - 1, 2, 2));
    if (!mean || mean->alpha() == 0)
        return;
    const double alpha = mean->alpha();
    // Undoes the premultiplication: a mean of 50 at alpha 64 becomes 50 × 255 / 64 ≈ 199. The
    // clamp catches rounding that would exceed 255.
    const auto channel = [alpha](int premultiplied) { return std::clamp(int(std::lround(premultiplied * 255.0 / alpha)), 0, 255); };
    m_wizard.addColor(QColor(channel(mean->red()), channel(mean->green()), channel(mean->blue())));
    showPreview(image, m_wizard.currentColors());
    reloadColorTable();
}

void FieldColorWizardViewController::showPreview(const QImage& image, const std::vector<QColor>& colors)
{
    // Raised even when there are no colours, so that a job still running for the previous colours
    // cannot overwrite the plain picture shown below.
    const quint64 generation = ++m_previewGeneration;
    if (colors.empty()) {
        m_previewPending = false;
        showImage(image);
        emit previewShown();
        return;
    }
    m_previewPending = true;
    QPointer<FieldColorWizardViewController> self(this);
    // The job works on its own copies and does not touch the widget. `self` is only passed through
    // here and tested on the main thread, where widgets are deleted.
    m_previewQueue->async([self, generation, image, colors] {
        std::optional<QImage> keyed;
        if (const auto cube = AngleVideoFieldColorCube::make(colors, 0, 0)) {
            if (std::optional<ColorCubeFilter> filter = cube->filter()) {
                filter->setInputImage(image);
                keyed = filter->outputImage();
            }
        }
        runOnMain([self, generation, keyed = std::move(keyed)] {
            // With two quick picks, the result of the first finds a newer generation and is
            // dropped without a signal; previewShown then comes only for the second.
            if (!self || generation != self->m_previewGeneration)
                return;
            self->m_previewPending = false;
            // If no cube or filter could be made, the picture stays as it is, but the preview
            // still counts as finished, so anyone waiting for the signal is not left hanging.
            if (keyed)
                self->showImage(*keyed);
            emit self->previewShown();
        });
    });
}

void FieldColorWizardViewController::showImage(const QImage& image)
{
    // Has to be set before drawnImageRect() is called, since that computes its result from
    // m_shownImage.
    m_shownImage = image;
    const QSize size = drawnImageRect().size().toSize();
    if (image.isNull() || size.isEmpty()) {
        m_imageView->clear();
        return;
    }
    // The size already has the right proportions apart from rounding; keeping the aspect ratio
    // again could leave the result a pixel short of it.
    const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.hasAlphaChannel()) {
        m_imageView->setPixmap(QPixmap::fromImage(scaled));
        return;
    }
    // Keyed parts over a checkerboard, so that they read as taken out rather than as dark field.
    QPixmap shown(size);
    QPainter painter(&shown);
    const int square = 8;
    // The sum of x and y in squares decides the shade: (0, 0) gives 0 and is light, (8, 0) gives 1
    // and is dark, (8, 8) gives 2 and is light again.
    for (int y = 0; y < size.height(); y += square)
        for (int x = 0; x < size.width(); x += square)
            painter.fillRect(x, y, square, square, ((x + y) / square) % 2 ? QColor(190, 190, 190) : QColor(240, 240, 240));
    painter.drawImage(0, 0, scaled);
    // Painting has to end before the pixmap is handed on, as a pixmap should not be copied while a
    // painter is active on it.
    painter.end();
    m_imageView->setPixmap(shown);
}

void FieldColorWizardViewController::reloadColorTable()
{
    m_colorTableView->clear();
    // Rows follow the order of currentColors(), and deleteSelectedColor() passes the row number
    // straight to removeColor().
    for (const QColor& color : m_wizard.currentColors()) {
        QPixmap swatch(24, 16);
        swatch.fill(color);
        m_colorTableView->addItem(new QListWidgetItem(QIcon(swatch), QLatin1Char('#') + hexString(color)));
    }
}

bool FieldColorWizardViewController::deleteSelectedColor()
{
    const int row = m_colorTableView->currentRow();
    // The checks run left to right, so a colour is removed only when a row is selected and there
    // is a screenshot to preview on. False tells the key handlers to pass the key on.
    if (row < 0 || !m_currentImage || !m_wizard.removeColor(row))
        return false;
    // Starts from the untouched screenshot, not the shown picture: parts keyed out by the deleted
    // colour have lost their pixels and could not come back otherwise.
    showPreview(*m_currentImage, m_wizard.currentColors());
    // takeItem() hands the item over to the caller, which then has to delete it.
    delete m_colorTableView->takeItem(row);
    return true;
}

void FieldColorWizardViewController::showAlert(const QString& text)
{
    Functions::showMessage(text, AlertStyle::critical, window());
}

bool FieldColorWizardViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_imageView && event->type() == QEvent::MouseButtonPress && m_wizard.isScreenshotStep()) {
        pickColor(static_cast<QMouseEvent*>(event)->position());
        return true;
    }
    // Scales the shown picture again, keyed parts included, without computing a new preview. The
    // event goes on to the base class and is not consumed.
    if (watched == m_imageView && event->type() == QEvent::Resize)
        showImage(m_shownImage);
    if (watched == m_colorTableView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed only when a colour was really deleted; otherwise the list treats it
        // as usual.
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && deleteSelectedColor())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FieldColorWizardViewController::keyPressEvent(QKeyEvent* event)
{
    // Covers the delete keys when the wizard itself has the focus, or when a child widget left the
    // key unhandled and Qt passed it up to its parent.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && deleteSelectedColor())
        return;
    QWidget::keyPressEvent(event);
}
