// The texts, pictures and angle dots over the picture of a sub-video view.
#include "subvideo/ui/SubVideoView.h"

#include "export/OverlaySettings.h"
#include "platform/ImageLayer.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoPresentation.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/PresentationMode.h"
#include "subvideo/ui/SubVideoPictureView.h"
#include "timeline/EventProtocol.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/PlayerViewCustom.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace {

using P = PreferenceIdentifier;

constexpr int overlayMargin = 12;
constexpr int overlaySpacing = 6;

// Null means the entry wraps something other than a playlist item, such as a timeline highlight.
// Callers treat that as a plain video entry.
const PlaylistHighlight* playlistItemOf(const SubVideoHighlight& entry)
{
    return dynamic_cast<const PlaylistHighlight*>(entry.highlight().get());
}

// The entry must wrap a highlight.
QString displayTitle(const SubVideoHighlight& entry)
{
    const auto& wrapped = *entry.highlight();
    // A timeline highlight is "#n. Row"; a playlist item follows the playlist's display settings.
    if (wrapped.highlightKind() == HighlightProtocol::Kind::highlight)
        return wrapped.numberedName();
    return wrapped.overlayTitle();
}

// An entry without layouts gives an empty list. The position in this list is the tag that an angle
// dot carries to switchAngle.
std::vector<std::shared_ptr<AngleLayout>> layoutsOf(const SubVideoHighlight& entry)
{
    auto layouts = entry.angleLayouts();
    return layouts ? layouts->items : std::vector<std::shared_ptr<AngleLayout>> {};
}

} // namespace

// Runs once, before the other overlay methods, which rely on these widgets being there. Three
// labels are enough for the comment, the events and the title, the most that layoutOverlayTexts
// fills. The labels and the dots are children of the view, while the image and the title slide lie
// on the scroll view's layer view. Everything starts hidden.
void SubVideoView::buildOverlays()
{
    for (int i = 0; i < 3; ++i) {
        auto* label = new OverlayTextField(this);
        label->setObjectName(QStringLiteral("overlay%1").arg(i + 1));
        label->hide();
        m_overlays.push_back(label);
    }
    m_overlayImageView = new SubVideoPictureView(m_subVideoPlayerScrollViewLayerView);
    m_overlayImageView->setObjectName(QStringLiteral("overlayImageView"));
    m_overlayImageView->hide();
    m_titleSlideView = new SubVideoPictureView(m_subVideoPlayerScrollViewLayerView);
    m_titleSlideView->setObjectName(QStringLiteral("titleSlideLayer"));
    m_titleSlideView->hide();
    m_multiAngleStackView = new QWidget(this);
    m_multiAngleStackView->setObjectName(QStringLiteral("multiAngleStackView"));
    auto* dots = new QHBoxLayout(m_multiAngleStackView);
    dots->setContentsMargins(4, 2, 4, 2);
    dots->setSpacing(2);
    m_multiAngleStackView->hide();
}

// Stacks the labels from the top. With two visible labels 20 high, the first is at y 12 and the
// second at 12 + 20 + 6 = 38. A hidden label gets a geometry but takes no room. In a view 300 wide
// a label can be 276 wide at most, and in a very narrow view the limit is 0, not a negative width.
void SubVideoView::placeOverlays()
{
    int y = overlayMargin;
    const int widest = std::max(0, width() - 2 * overlayMargin);
    for (OverlayTextField* label : m_overlays) {
        const QSize size = label->sizeHint();
        label->setGeometry(overlayMargin, y, std::min(size.width(), widest), size.height());
        if (label->isVisible())
            y += size.height() + overlaySpacing;
    }
    placeAngleNames();
    if (m_multiAngleStackView->isVisible()) {
        const QSize size = m_multiAngleStackView->sizeHint();
        m_multiAngleStackView->setGeometry(
            (width() - size.width()) / 2, height() - size.height() - 8, size.width(), size.height());
    }
}

// The refresh waits for the next turn of the event loop. The lambda shares ownership of the entry,
// so it is still there by then, while the view may have been torn down and is checked again.
void SubVideoView::updateOverlays(const std::shared_ptr<SubVideoHighlight>& entry)
{
    if (!entry)
        return;
    QPointer<SubVideoView> self(this);
    QTimer::singleShot(0, this, [self, entry] {
        if (self && !self->m_tornDown)
            self->refreshOverlays(entry);
    });
}

// Dots, angle names and the drawing state are brought up to date for every kind of entry. After
// that exactly one of three paths runs: title slide, image, or texts over the video. The first two
// hide the video; the third brings it back through showVideoAgain.
void SubVideoView::refreshOverlays(const std::shared_ptr<SubVideoHighlight>& entry)
{
    if (!entry)
        return;
    updateAngleDots(entry);
    const PlaylistHighlight* item = playlistItemOf(*entry);
    updateAngleNames(entry);
    updateDrawingUnderAvailability();
    if (item && item->type == PlaylistHighlightItemType::TitleSlide) {
        showTitleSlide(*item);
        return;
    }
    // An image item whose image is absent falls through to the texts and shows the video.
    if (item && item->type == PlaylistHighlightItemType::Image && item->image) {
        showImageItem(*item->image);
        return;
    }
    QStringList names;
    for (const auto& event : entry->events())
        if (event)
            names.append(event->eventName());
    const QString events = OverlaySettings::read().shownEventNames(names).join(QStringLiteral(", "));
    layoutOverlayTexts(displayTitle(*entry), entry->comment(), events, item && item->important);
}

// Has to make the same choice as refreshOverlays: false just for the entries that it shows as a
// title slide or an image. Without a current entry the answer is true.
bool SubVideoView::currentEntryShowsVideo() const
{
    const PlaylistHighlight* item = m_currentHighlight ? playlistItemOf(*m_currentHighlight) : nullptr;
    return !item
        || !(item->type == PlaylistHighlightItemType::TitleSlide
            || (item->type == PlaylistHighlightItemType::Image && item->image));
}

// The pictures go at once, but the video returns only when both the player and its layers are
// ready. Which widget comes back depends on whether the display link has been set up, as in
// hideVideoForPicture.
void SubVideoView::showVideoAgain()
{
    m_overlayImageView->hide();
    m_titleSlideView->hide();
    if (!m_playerReadyToPlay || !m_playerLayersReadyToPlay)
        return;
    if (m_didSetupDisplayLink)
        m_customVideoLayer->show();
    else
        m_subVideoPlayer->show();
}

void SubVideoView::hideVideoForPicture()
{
    // Also before the item is ready: the end of loading leaves the video hidden under a picture.
    if (m_didSetupDisplayLink) {
        m_customVideoLayer->hide();
        m_customVideoLayer->flush();
        hidePlayerLayer();
    } else {
        m_subVideoPlayer->hide();
    }
}

void SubVideoView::layoutOverlayTexts(
    const QString& title, const std::optional<QString>& comment, const QString& events, bool important)
{
    showVideoAgain();
    for (OverlayTextField* label : m_overlays)
        label->hide();
    // Sent before the preference below is looked at, so the presentation screen gets its captions
    // even when this view hides its own texts.
    if (m_presented)
        showPresentationCaptions(title, comment, events);
    // Only a stored false hides them: a value of another type counts as shown.
    const QVariant shown = Preferences::get(QString::fromLatin1(P::Playback::Sub::showOverlaySubVideo), true);
    if (shown.typeId() == QMetaType::Bool && !shown.toBool())
        return;
    const OverlaySettings settings = OverlaySettings::read();
    const double size = OverlaySettings::fontSize(OverlaySettings::fontSizeTitle(), width());
    // The labels are reused and the title can land in a different one each time, so the icon is
    // cleared on all of them first.
    for (OverlayTextField* label : m_overlays) {
        label->setTextSize(size);
        label->setShowsIcon(false);
    }
    size_t next = 0;
    // Takes the next free label, so the texts close up from the top. Without a comment the events
    // go into the first label and the title into the second. There is no bounds check: a fourth
    // text would need a fourth label in buildOverlays.
    const auto fill = [&](const QString& text, const QColor& color, const QColor& background) {
        OverlayTextField* label = m_overlays[next++];
        label->setText(text);
        label->setColors(color, background);
        label->show();
        label->raise();
        return label;
    };
    if (settings.commentEnabled && comment && !comment->isEmpty())
        fill(*comment, settings.commentTextColor, settings.commentBackgroundColor);
    if (settings.eventsEnabled && !events.isEmpty())
        fill(events, settings.eventTextColor, settings.eventBackgroundColor);
    // Filled last, so the title stands below the other texts. It is the only text that can carry
    // the icon, which marks an important playlist item.
    if (settings.titleEnabled)
        fill(title, settings.titleTextColor, settings.titleBackgroundColor)->setShowsIcon(important);
    placeOverlays();
}

// The image replaces everything else in the picture area: title slide, video and texts. On the
// presentation screen the old captions are cleared before the image is shown.
void SubVideoView::showImageItem(const QImage& image)
{
    m_overlayImageView->setImage(image, false);
    m_overlayImageView->show();
    m_overlayImageView->raise();
    m_titleSlideView->hide();
    hideVideoForPicture();
    for (OverlayTextField* label : m_overlays)
        label->hide();
    if (m_presented) {
        PresentationMode::shared().clearOverlayTexts();
        PresentationMode::shared().showStillImage(image);
    }
}

void SubVideoView::showTitleSlide(const PlaylistHighlight& item)
{
    m_overlayImageView->hide();
    hideVideoForPicture();
    for (OverlayTextField* label : m_overlays)
        label->hide();
    // Stays a null image when data or layout is missing or rendering gives nothing; the same image
    // goes to the presentation screen.
    QImage slide;
    if (item.titleSlideData && item.titleSlideLayout) {
        if (auto rendered = item.titleSlideLayout->renderImage(*item.titleSlideData, false))
            slide = *rendered;
    }
    // Without data or layout the slide is black over the hidden video.
    m_titleSlideView->setImage(slide, true);
    m_titleSlideView->show();
    m_titleSlideView->raise();
    if (m_presented) {
        PresentationMode::shared().clearOverlayTexts();
        PresentationMode::shared().showTitleSlide(slide);
    }
}

// --- angle names

void SubVideoView::updateAngleNames(const std::shared_ptr<SubVideoHighlight>& entry)
{
    // The labels are rebuilt each time because their number follows the positions of the layout.
    // List and layout are emptied before the checks, so after an early return placeAngleNames
    // finds nothing to place.
    for (OverlayTextField* label : m_angleNames)
        delete label;
    m_angleNames.clear();
    m_angleNamesLayout.reset();
    // Entries that are not playlist items pass this check; of the playlist items only those of
    // type Highlight get names.
    const PlaylistHighlight* item = entry ? playlistItemOf(*entry) : nullptr;
    if (!entry || (item && item->type != PlaylistHighlightItemType::Highlight)
        || !Preferences::getBool(QString::fromLatin1(P::Playback::showAngleNameOnVideo), false))
        return;
    m_angleNamesLayout = entry->angleLayout();
    if (!m_angleNamesLayout)
        return;
    for (const AnglePosition& position : m_angleNamesLayout->positions) {
        // An angle that no longer exists still gets a label, empty and hidden. That keeps
        // m_angleNames as long as the list of positions, which placeAngleNames requires.
        auto angle = position.angle.lock();
        auto* label = new OverlayTextField(this);
        label->setObjectName(QStringLiteral("angleName"));
        label->setText(angle ? angle->title : QString());
        label->setColors(Qt::white, QColor(0, 0, 0, 140));
        // An eightieth of the view's width, but at least 10: 1600 wide gives 20, while 640 would
        // give 8 and is raised to 10.
        label->setTextSize(std::max(10.0, width() / 80.0));
        label->setVisible(angle && !angle->title.isEmpty());
        m_angleNames.push_back(label);
    }
    placeAngleNames();
}

void SubVideoView::placeAngleNames()
{
    if (!m_angleNamesLayout || m_angleNames.size() != m_angleNamesLayout->positions.size())
        return;
    // The labels are children of this view, so the picture area is first mapped into its
    // coordinates. The names then follow the rectangle that the video fills inside that area, not
    // the area itself.
    const QSizeF size(m_angleNamesLayout->renderSize());
    const QRect bounds(
        m_subVideoPlayerScrollViewLayerView->mapTo(this, QPoint()), m_subVideoPlayerScrollViewLayerView->size());
    if (size.isEmpty() || bounds.isEmpty())
        return;
    // Each name at the top left of its angle's cell in the picture.
    const QRectF picture = rectWithAspectRatioInsideRect(size, QRectF(bounds));
    for (size_t i = 0; i < m_angleNames.size(); ++i) {
        const AnglePosition& position = m_angleNamesLayout->positions[i];
        // Positions are fractions of the picture. For a picture that starts at x 100 and is 800
        // wide, a cell at 0.5 puts its name at 100 + 400 + 6 = 506.
        const QPointF corner(
            picture.left() + position.x * picture.width() + 6, picture.top() + position.y * picture.height() + 6);
        m_angleNames[i]->setGeometry(QRect(corner.toPoint(), m_angleNames[i]->sizeHint()));
        m_angleNames[i]->raise();
    }
}

// --- angle dots

std::vector<MultiAngleButton*> SubVideoView::angleDots() const
{
    // No separate list of dots is kept: the direct children of the stack view are the record, so a
    // deleted dot drops out of it by itself.
    std::vector<MultiAngleButton*> dots;
    for (auto* dot : m_multiAngleStackView->findChildren<MultiAngleButton*>(Qt::FindDirectChildrenOnly))
        dots.push_back(dot);
    return dots;
}

void SubVideoView::updateAngleDots(const std::shared_ptr<SubVideoHighlight>& entry)
{
    for (auto* dot : angleDots())
        delete dot;
    m_multiAngleStackView->hide();
    if (!entry)
        return;
    auto angles = entry->angles();
    // With a single angle there is nothing to choose between.
    if (!angles || angles->items.size() < 2)
        return;
    const auto layouts = layoutsOf(*entry);
    const auto current = entry->angleLayout();
    QPointer<SubVideoView> self(this);
    const qint64 mode = Preferences::getInt(QString::fromLatin1(P::Playback::showMultiAngleDots), 0);
    // The indexes refer to the full list of layouts and may leave some out. Each dot is therefore
    // tagged with its index in that list and not with its place in the row.
    for (int index : SubVideoPresentation::dotIndexes(layouts, mode)) {
        const auto& layout = layouts[size_t(index)];
        MultiAngleButton::addDot(
            *layout, index, current && current->uuid == layout->uuid,
            [self](int tag) {
                if (self)
                    self->switchAngle(tag);
            },
            m_multiAngleStackView);
    }
    if (angleDots().empty())
        return;
    m_multiAngleStackView->adjustSize();
    m_multiAngleStackView->show();
    m_multiAngleStackView->raise();
    placeOverlays();
}

// The layouts are read again at the click, from the entry that is current by then, so the tag is
// checked against the present length of the list.
void SubVideoView::switchAngle(int tag)
{
    if (!m_currentHighlight)
        return;
    const auto layouts = layoutsOf(*m_currentHighlight);
    if (tag >= 0 && tag < int(layouts.size()))
        switchToLayout(layouts[size_t(tag)]);
}
