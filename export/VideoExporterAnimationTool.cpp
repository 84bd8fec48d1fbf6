// The layer tree of an export: the picture, the drawings and their field-colour keying, title slides and image
// items, and the overlay boxes of every highlight while it plays.
#include "export/VideoExporter.h"

#include "export/ExportDrawingLayers.h"
#include "export/ExportFilterLayers.h"
#include "export/OverlaySettings.h"
#include "media/Composition.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositionCoreAnimationTool.h"
#include "platform/BasicAnimation.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/TextLayer.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "services/ColorExtensions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "video/AngleLayoutCompositionInstruction.h"

namespace {

// One key serves every timed layer here, since each of them carries a single hide animation.
const QString hideAnimationKey = QStringLiteral("hideAnimation");

// Every fixed layer of the tree: the whole picture, over the whole composition.
template <typename LayerType> std::shared_ptr<LayerType> fixedLayer(const QSize& size, double duration)
{
    auto layer = LayerType::make();
    layer->setFrame(QRectF(QPointF(0, 0), QSizeF(size)));
    // In Core Animation a beginTime of 0 means "now", so the start of the composition is written
    // with this constant and not with a plain 0.
    layer->beginTime = LayerAnimation::beginTimeAtZero;
    layer->duration = duration;
    return layer;
}

// Null for an entry whose highlight is not a playlist item, so callers test the result before they
// look at its type.
std::shared_ptr<PlaylistHighlight> playlistItemOf(const SubVideoHighlight& entry)
{
    return std::dynamic_pointer_cast<PlaylistHighlight>(entry.highlight());
}

bool isImageOrTitleSlide(const PlaylistHighlight& item)
{
    return item.type == PlaylistHighlightItemType::Image || item.type == PlaylistHighlightItemType::TitleSlide;
}

} // namespace

// Switches a layer off for good: opacity goes from 0 to 0 in no time, and the forwards fill
// together with removedOnCompletion = false holds that 0 afterwards. The time is counted from the
// layer's own beginTime, not from the start of the composition: a layer that begins at 12 s with
// at = 5 disappears at 17 s.
std::shared_ptr<BasicAnimation> VideoExporter::makeHideAnimation(double at)
{
    auto animation = BasicAnimation::make(QStringLiteral("opacity"), 0.0, 0.0, 0);
    animation->beginTime = at;
    animation->fillMode = LayerAnimation::FillMode::forwards;
    animation->removedOnCompletion = false;
    return animation;
}

double VideoExporter::fontSize() const
{
    // Worked out on first use and then kept, so all boxes of one exporter share a size that
    // follows the render width of that first call.
    if (!m_fontSize)
        m_fontSize = OverlaySettings::fontSize(OverlaySettings::fontSizeTitle(), renderSize().width());
    return *m_fontSize;
}

// Builds one text box and returns it with its height, from which the caller derives the offset of
// the next box. All margins are multiples of a 200th of the width: at 1920 pixels the unit is 9.6,
// the box starts at x = 19.2 and is 1881.6 wide, and the label inside is 1862.4 wide.
std::pair<std::shared_ptr<Layer>, double> VideoExporter::overlayTextLayer(const QString& text,
    const QColor& backgroundColor, const QColor& textColor, double offset, double begin, double hideAt) const
{
    const double width = renderSize().width();
    const double unit = width / 200;
    const double boxWidth = width - 4 * unit;

    auto label = TextLayer::make();
    label->font = QFont(QStringLiteral("DejaVu Sans"));
    label->fontSize = fontSize();
    label->string = text;
    label->wrapped = true;
    label->foregroundColor = textColor;
    label->shadowColor = QColor(0, 0, 0, 128);
    label->shadowOpacity = 1;
    label->shadowOffset = QPointF(0, -2);
    // The height depends on the font as it will be drawn, so font and fontSize have to be set
    // before this point.
    const double height = boundingHeight(text, boxWidth, label->drawnFont()) + 2 * unit;
    label->setFrame(QRectF(unit, -unit, boxWidth - 2 * unit, height));

    auto box = Layer::make();
    // The fixed margin is added to every offset, so stacked boxes touch: a first box of height 60
    // covers 19.2 to 79.2, and a second one with offset 60 starts at 79.2.
    box->setFrame(QRectF(2 * unit, offset + 2 * unit, boxWidth, height));
    box->backgroundColor = withAlpha(backgroundColor, 0.3);
    box->addSublayer(label);
    // The text never changes: it is laid out and its shadow blurred once.
    box->shouldRasterize = true;
    box->beginTime = LayerAnimation::beginOrAtZero(begin);
    // The animation sits on the box and takes the label with it, because a layer's opacity also
    // applies to its sublayers.
    box->addAnimation(makeHideAnimation(hideAt), hideAnimationKey);
    return { box, height };
}

std::shared_ptr<VideoCompositionCoreAnimationTool> VideoExporter::createAnimationTool(
    VideoComposition& videoComposition) const
{
    // Null tells the caller that the export needs no layer tree. Without highlights there is
    // nothing to draw, and a passthrough export copies its media without rendering pictures.
    if (!hasHighlights())
        return nullptr;
    if (m_preset == QLatin1String(ExportSession::presetPassthrough))
        return nullptr;
    const bool withOverlay = effectiveExportWithOverlay();
    const bool withDrawings = effectiveExportWithDrawings();
    // The layout compositor leaves its pictures alone unless asked; the exporter's copy is asked, no player's.
    bool postProcessingOn = false;
    auto enablePostProcessing = [&] {
        // The image and slide loop calls this for every entry it draws, so the flag keeps the
        // instructions from being copied again each time.
        if (postProcessingOn || !m_videoComposition)
            return;
        postProcessingOn = true;
        for (auto& instruction : videoComposition.instructions) {
            if (const auto* layout = dynamic_cast<const AngleLayoutCompositionInstruction*>(instruction.get())) {
                // Instructions are held by shared pointer, so the flag goes on a fresh copy that
                // takes the old one's place in this composition; other holders of the old
                // instruction see no change.
                auto enabled = std::make_shared<AngleLayoutCompositionInstruction>(*layout);
                enabled->overrideEnablePostProcessing = true;
                instruction = enabled;
            }
        }
    };
    if (withDrawings || withOverlay)
        enablePostProcessing();
    const bool fieldOverlay
        = Preferences::getBool(PreferenceIdentifier::Playback::enableDrawingToolFieldOverlay, false);
    logInternal(className(), QStringLiteral("createAnimationTool()"));

    const QSize size = renderSize();
    const double duration = m_composition ? m_composition->duration().seconds() : 0;
    // The order in which the layers are added below is the stacking order, from the bottom up:
    // picture, lower drawings, second picture, title slides, images, upper drawings. The overlay
    // boxes join the parent later and so lie above all of these.
    auto parent = fixedLayer<Layer>(size, duration);
    parent->opacity = 1;
    parent->backgroundColor = Qt::black;
    auto videoLayer = fixedLayer<ImageLayer>(size, duration);
    auto lowerDrawingLayer = fixedLayer<Layer>(size, duration);
    auto titleSlideLayer = fixedLayer<Layer>(size, duration);
    auto secondVideoLayer = fixedLayer<ImageLayer>(size, duration);
    if (!fieldOverlay)
        secondVideoLayer->opacity = 0;
    auto imageLayer = fixedLayer<Layer>(size, duration);
    auto upperDrawingLayer = fixedLayer<Layer>(size, duration);
    // The casts give all elements of the braced list one type; without them the loop could not
    // deduce it from a mix of Layer and ImageLayer pointers.
    for (const auto& layer : { std::shared_ptr<Layer>(videoLayer), lowerDrawingLayer,
             std::shared_ptr<Layer>(secondVideoLayer), titleSlideLayer, imageLayer, upperDrawingLayer })
        parent->addSublayer(layer);

    // Zoom lenses blur and darken the picture and the drawings around them, whatever the drawings option says.
    ExportFilterLayers filterLayers(
        { parent, videoLayer, secondVideoLayer, lowerDrawingLayer, upperDrawingLayer, QSizeF(size) });
    const bool hasZooms = filterLayers.attachBackgroundFilter(m_highlights);

    if (withOverlay) {
        const OverlaySettings settings = OverlaySettings::read();
        logInternalParts({ className(), QStringLiteral("Export with overlay"),
                             settings.commentEnabled ? std::optional(QStringLiteral("comments")) : std::nullopt,
                             settings.eventsEnabled ? std::optional(QStringLiteral("events")) : std::nullopt,
                             settings.titleEnabled ? std::optional(QStringLiteral("fullname")) : std::nullopt },
            QStringLiteral("createAnimationTool()"));
        if (settings.anyEnabled()) {
            for (const auto& entry : m_highlights) {
                // Images and title slides get no text boxes; an entry that is not a playlist item
                // does.
                if (const auto item = playlistItemOf(*entry); item && isImageOrTitleSlide(*item))
                    continue;
                const double begin = entry->start();
                // Relative to the box's beginTime, as makeHideAnimation expects, so it is a length
                // and not a point in the composition.
                const double hideAt = entry->playbackDuration();
                // Grows with each box that is really made, so a box left out leaves no gap. With a
                // comment of height 60 and events of height 50 the title gets offset 110; without
                // the comment it gets 50.
                double offset = 0;
                const std::optional<QString> comment = entry->comment();
                if (settings.commentEnabled && comment && !comment->isEmpty()) {
                    auto [box, height] = overlayTextLayer(
                        *comment, settings.commentBackgroundColor, settings.commentTextColor, offset, begin, hideAt);
                    parent->addSublayer(box);
                    offset = height;
                }
                const auto events = entry->events();
                if (settings.eventsEnabled && !events.empty()) {
                    QStringList names;
                    for (const auto& event : events)
                        names.append(event->eventName());
                    auto [box, height] = overlayTextLayer(settings.shownEventNames(names).join(QStringLiteral(", ")),
                        settings.eventBackgroundColor, settings.eventTextColor, offset, begin, hideAt);
                    parent->addSublayer(box);
                    offset += height;
                }
                const QString title = entry->overlayTitle();
                if (settings.titleEnabled && !title.isEmpty()) {
                    auto box = overlayTextLayer(
                        title, settings.titleBackgroundColor, settings.titleTextColor, offset, begin, hideAt)
                                   .first;
                    parent->addSublayer(box);
                }
            }
        }
    }

    // Image items and title slides show whatever the options say.
    bool madeImageOrTitleSlide = false;
    for (const auto& entry : m_highlights) {
        const auto item = playlistItemOf(*entry);
        if (!item)
            continue;
        // An image item whose picture is not there matches neither branch and adds no layer.
        if (item->type == PlaylistHighlightItemType::Image && item->image) {
            enablePostProcessing();
            auto picture = ImageLayer::make();
            picture->contents = *item->image;
            // The picture keeps its proportions and the black background fills the rest, hiding
            // the video beneath: a 1000 x 1000 image in a 1920 x 1080 export is drawn 1080 x 1080
            // with a 420 pixel bar on either side.
            picture->contentsGravity = ImageLayer::Gravity::resizeAspect;
            picture->beginTime = entry->start();
            picture->setFrame(imageLayer->frame());
            picture->backgroundColor = Qt::black;
            picture->addAnimation(makeHideAnimation(entry->duration()), hideAnimationKey);
            imageLayer->addSublayer(picture);
            madeImageOrTitleSlide = true;
        } else if (item->type == PlaylistHighlightItemType::TitleSlide) {
            enablePostProcessing();
            auto slide = Layer::make();
            slide->beginTime = LayerAnimation::beginOrAtZero(entry->start());
            slide->setFrame(titleSlideLayer->frame());
            slide->addAnimation(makeHideAnimation(entry->duration()), hideAnimationKey);
            // A slide without layout or data still adds its empty, transparent layer and counts as
            // made.
            if (item->titleSlideLayout && item->titleSlideData)
                if (auto rendered = item->titleSlideLayout->makeLayer(
                        *item->titleSlideData, false, false, titleSlideLayer->frame().size()))
                    slide->addSublayer(rendered);
            titleSlideLayer->addSublayer(slide);
            madeImageOrTitleSlide = true;
        }
    }

    // One flag per highlight, at the same index. With drawings switched off all stay false, so the
    // second picture is hidden during every entry.
    std::vector<bool> keyed(m_highlights.size(), false);
    // A call-out changes the picture only through its filter layer, which needs the tree as much as a drawing's.
    bool hasPlayerLayers = false;
    if (withDrawings) {
        logInternalParts(
            { className(), QStringLiteral("Export with drawings") }, QStringLiteral("createAnimationTool()"));
        ExportDrawingLayers drawings(
            { lowerDrawingLayer, upperDrawingLayer, secondVideoLayer, QSizeF(size), fieldOverlay });
        for (std::size_t index = 0; index < m_highlights.size(); ++index) {
            keyed[index] = drawings.addEntry(*m_highlights[index]);
            filterLayers.addZoomLayers(*m_highlights[index]);
            // The call has to stand left of the ||. The other way round, the first entry with
            // player layers would short-circuit the rest, and their layers would never be added.
            hasPlayerLayers = filterLayers.addPlayerLayers(*m_highlights[index]) || hasPlayerLayers;
        }
        // The lists of damaged and left-out drawings are read after the loop, once every entry has
        // been added.
        for (const QString& name : drawings.damagedHighlights())
            logInternal(className(),
                QStringLiteral("The drawings of \"%1\" could not be read back and are left out of the export")
                    .arg(name));
        if (const QStringList kinds = drawings.leftOutKinds(); !kinds.isEmpty())
            logInternal(className(),
                QStringLiteral("Drawings this version cannot export are left out: %1")
                    .arg(kinds.join(QStringLiteral(", "))));
    }
    // The second copy of the picture is only wanted where it keys the players out above the lower drawings: while
    // other entries play it would hide them and cost a picture.
    if (fieldOverlay) {
        for (std::size_t index = 0; index < m_highlights.size(); ++index) {
            // Written as a negated comparison so that a NaN length is skipped along with zero and
            // negative ones.
            if (keyed[index] || !(m_highlights[index]->playbackDuration() > 0))
                continue;
            // Unlike makeHideAnimation this one has a length and sets no forwards fill, so the
            // second picture comes back when the entry ends: an entry at 10 s that plays for 4 s
            // hides it from 10 s to 14 s.
            auto hidden
                = BasicAnimation::make(QStringLiteral("opacity"), 0.0, 0.0, m_highlights[index]->playbackDuration());
            hidden->beginTime = m_highlights[index]->start();
            hidden->removedOnCompletion = false;
            // The index makes each key unique; adding a second animation under a key in use would
            // replace the first.
            secondVideoLayer->addAnimation(hidden, QStringLiteral("unkeyedEntry%1").arg(index));
        }
    }

    const bool hasDrawingLayers = !lowerDrawingLayer->sublayers().empty() || !upperDrawingLayer->sublayers().empty();
    // The tree is dropped when nothing would show in it. An export with overlay keeps it even if
    // no box came out of the loop above.
    if (!hasDrawingLayers && !hasPlayerLayers && !withOverlay && !madeImageOrTitleSlide && !(hasZooms && withDrawings))
        return nullptr;
    // These are the layers the tool is given for the video frames; the second one is listed only
    // when the field overlay uses it.
    std::vector<std::shared_ptr<ImageLayer>> videoLayers { videoLayer };
    if (fieldOverlay)
        videoLayers.push_back(secondVideoLayer);
    return std::make_shared<VideoCompositionCoreAnimationTool>(parent, std::move(videoLayers));
}
