/*
 * Builds the two tables that say which settings exist, what each starts as and, through the type
 * of the default, how it is read. Plain defaults are held as they are; colours, hot keys and a few
 * others are wrapped in Archived, which marks them without running the archiver. packed later
 * turns such a wrapper into bytes, and isArchived tells the two sorts apart. table makes the user
 * settings, stamped with the build time it is given, and builtIn the application's own keys and
 * addresses. Both return a fresh hash and keep nothing here, so holding on to one copy is up to
 * the caller.
 */
#include "services/PreferencesDefaults.h"

#include "media/FrameMemoryBudget.h"
#include "platform/KeyedArchiver.h"
#include "platform/Localized.h"
#include "services/BuildEndpoints.h"
#include "services/HotKey.h"
#include "services/HotKeyCoding.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/VisualTesting.h"

#include <QColor>
#include <QStandardPaths>

namespace {

// The platform's named colours, as the table's defaults have always been stored.
QColor defaultOrangeColor()
{
    // Components run from 0 to 1 in the order red, green, blue, alpha: full red, half green, no
    // blue, opaque.
    return QColor::fromRgbF(1, 0.5, 0, 1);
}
QColor defaultGreenColor()
{
    return QColor::fromRgbF(0, 1, 0, 1);
}
QColor defaultRedColor()
{
    return QColor::fromRgbF(1, 0, 0, 1);
}
QColor defaultBlackColor()
{
    return QColor::fromRgbF(0, 0, 0, 1);
}
QColor defaultClearColor()
{
    // Alpha 0 makes this fully transparent; the other three components are the same as black's.
    return QColor::fromRgbF(0, 0, 0, 0);
}

QVariant defaultArchived(const QVariant& object)
{
    // Only wraps the object; the archiver does not run until packed is called. The wrapper's type
    // is also the mark isArchived looks for, so a default object added without this step would not
    // be read as an archive.
    return QVariant::fromValue(PreferencesDefaults::Archived { object });
}

QVariant defaultArchivedHotKey(const HotKey& hotKey)
{
    // The hot key goes into its coding class right away, because packed hands the object to the
    // archiver as it is, without the wrapping step that Preferences::set applies.
    return defaultArchived(KeyedCoding::toVariant(std::make_shared<HotKeyCoding>(hotKey)));
}

} // namespace

bool PreferencesDefaults::isArchived(const QVariant& value)
{
    // Looks at the wrapper type alone, so an entry that is already packed into bytes counts as not
    // archived. Ask this of the unpacked table.
    return value.metaType() == QMetaType::fromType<Archived>();
}

QVariant PreferencesDefaults::packed(const QVariant& value)
{
    // Plain values pass through unchanged, so this can be run over a whole table, and a second
    // pass over a packed value does nothing.
    if (!isArchived(value))
        return value;
    auto data = KeyedArchiver::archivedData(value.value<Archived>().object);
    // A default that cannot be archived stops a debug build here. With assertions off, an empty
    // byte array takes its place.
    Q_ASSERT(data.hasValue());
    return data.valueOr(QByteArray());
}

QHash<QString, QVariant> PreferencesDefaults::table(const QDateTime& builtAt)
{
    using P = PreferenceIdentifier;
    QHash<QString, QVariant> table;
    auto add = [&table](const char* key, const QVariant& value) {
        // A key listed twice stops a debug build. With assertions off, insert replaces the earlier
        // value, so the last one wins.
        Q_ASSERT(!table.contains(QLatin1String(key)));
        table.insert(QString::fromLatin1(key), value);
    };
    // Gives several keys the same starting value. They share nothing else: each is stored under
    // its own name and changes on its own.
    auto addAll = [&add](std::initializer_list<const char*> keys, const QVariant& value) {
        for (const char* key : keys)
            add(key, value);
    };
    // The values and helpers from here on fix the type of each default. That type matters as much
    // as the value, because readByKind picks the store call by it and the typed getters accept
    // only their own type.
    const QVariant yes(true);
    const QVariant no(false);
    // Holds a QString and is not an invalid QVariant, so the keys that use it are read as text.
    const QVariant empty(QString(QLatin1String("")));
    // A plain list, whose elements are archived one by one when a value is written. An empty list
    // passed to defaultArchived further down is a single archive of the whole list instead, and is
    // read through readArchived.
    const QVariant emptyList = QVariantList {};
    // Gives qlonglong whatever integer is passed in, which readByKind reads with integerForKey and
    // getInt accepts.
    auto integer = [](qint64 value) { return QVariant(qlonglong(value)); };
    auto real = [](double value) { return QVariant(value); };
    // Stays a float and is not widened to double. getFloat takes only Float and getDouble only
    // Double, so moving a key from single to real means changing its readers as well.
    auto single = [](float value) { return QVariant(value); };
    auto text = [](const char* value) { return QVariant(QString::fromUtf8(value)); };

    // Each wrapped colour is made once and reused for its keys; packedDefaults still packs every
    // entry separately.
    const QVariant white = defaultArchived(QColor::fromRgbF(1, 1, 1, 1));
    const QVariant black = defaultArchived(QColor::fromRgbF(0, 0, 0, 1));
    const QVariant orange = defaultArchived(defaultOrangeColor());
    const QVariant green = defaultArchived(defaultGreenColor());
    const QVariant red = defaultArchived(defaultRedColor());
    // Has the same components as black above; the quadrant tool is its one user.
    const QVariant namedBlack = defaultArchived(defaultBlackColor());
    const QVariant clear = defaultArchived(defaultClearColor());

    // General and application
    add(P::General::skin, text("Dark"));
    // Choices like this one are stored as fixed English text and do not go through localized, so
    // the default is the same in every interface language.
    add(P::General::moveOrCopyVideo, text("Move video to project"));
    add(P::General::showVideoControls, text("Auto"));
    // The folder the search across projects starts in: the user's documents folder.
    add(P::SearchReplace::Global::GlobalSearchReplaceLastPath,
        QVariant(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    addAll({ P::General::acceptedGeneralConditionsDate, P::General::UUID, P::General::userName, P::General::userEmail,
               P::General::userPhone, P::Playback::selectedScreenForFullscreen },
        empty);
    addAll({ P::General::showActiveHighlightsOnVideo, P::General::sendCrashReports, P::General::restoreTimelineTime,
               P::General::restorePlaylistGroupState, P::General::autoUpdates },
        yes);
    addAll({ P::General::closeDialogOnReturn, P::General::removeOriginalsAfterCombine,
               P::General::sendUsageStatistics },
        no);
    addAll({ P::General::crashCounter, P::General::acceptedGeneralConditionsVersion }, integer(0));
    // The same moment that tableBuildTime returns, so comparing the two shows whether a read gave
    // the default or a stored date.
    add(P::General::lastStartDateV2, builtAt);

    // Hot keys
    add(P::General::stopHighlightsHotKey,
        defaultArchivedHotKey(HotKey(
            QStringLiteral("\u21E5 (") + localized("tab", "The key for a hotkey") + QStringLiteral(")"), 48, 0)));
    // The translated words in these labels are looked up while the table is built. As the table is
    // built once, its labels keep that wording for the rest of the run.
    add(P::General::addGlobalMarkerHotkey,
        defaultArchivedHotKey(HotKey(QStringLiteral("* (")
                + localized("keypad", "The (additional) numeric part of the keyboard") + QStringLiteral(")"),
            67, 0x200100)));
    add(P::General::removeEndHighlightHotkey, defaultArchivedHotKey(HotKey(QStringLiteral("ESC"), 53, 0)));

    // Timeline
    addAll({ P::Timeline::timelineMoveHighlightsSeconds, P::Timeline::timelineMoveHighlightsSecondsLastUsed,
               P::Timeline::timelineGrowStartSeconds, P::Timeline::timelineGrowEndSeconds },
        real(1.0));
    addAll({ P::Timeline::timelineShowHighlightIndex, P::Timeline::timelineShowHighlightCount }, yes);
    add(P::Timeline::timelineAppearanceColor, text("Show highlights in colour"));
    add(P::Timeline::timelineRowInsertion, text("By name ascending"));

    // Video and playback
    add(P::Timeline::videoResizeMaxSeconds, real(10.0));
    add(P::Playback::videoFastForwardSeconds, real(5.0));
    add(P::Playback::videoAngleSwitchRewindTime, real(0.0));
    // Volumes and playback rates are floats, while the seconds above are doubles, so the first
    // need getFloat and the second getDouble.
    addAll({ P::Playback::Main::volumeMainVideo, P::Playback::Sub::volumeSubVideo,
               P::Playback::Main::playbackRateMainVideo, P::Playback::Sub::playbackRateSubVideo },
        single(1.0f));
    addAll({ P::Playback::autoRewindVideo, P::Playback::enableDrawingToolFieldOverlay }, yes);
    add(P::Playback::showAngleNameOnVideo, no);
    add(P::Playback::emptyAngleVideo, text("Display as black screen"));
    // An integer, although the name reads like a switch: getBool would find a qlonglong and return
    // the caller's default.
    add(P::Playback::showMultiAngleDots, integer(1));
    // Shifting right by 20 divides by 1048576 and drops the remainder, turning bytes into whole
    // megabytes: 536870912 bytes would give 512. Code that needs bytes has to shift the setting
    // back.
    add(P::Playback::videoFrameMemoryMegabytes, integer(FrameMemoryBudget::defaultBytes >> 20));

    // Sub-video windows
    addAll({ P::Playback::Sub::subVideoAutoPlay, P::Playback::Sub::showOverlaySubVideo,
               P::Playback::Sub::Presentation::subVideoPresentationShowName,
               P::Playback::Sub::Presentation::subVideoPresentationShowEvents,
               P::Playback::Sub::Presentation::subVideoPresentationShowComment,
               P::Playback::Sub::showDrawingToolSubVideo, P::Playback::Sub::showNavigatorSubVideo },
        yes);
    add(P::Playback::Sub::showHighlightschemeSubVideo, no);
    add(P::Playback::Sub::subVideoOrderPlay, text("Row position in timeline, highlight start time"));
    // Both settings hold a numbered choice and not a switch, so they are read with getInt.
    addAll({ P::Playback::Sub::drawingToolPosition, P::Playback::Sub::Presentation::subVideoPresentationDisplayMode },
        integer(0));

    // Capture
    addAll({ P::Capture::showCaptureTimer, P::Capture::showCaptureAudioLevelMeters, P::Capture::showCameraInformation },
        yes);
    addAll({ P::Capture::showCaptureProgress, P::Capture::captureAutoStartRemoteServer,
               P::Capture::captureAutoStartWebHook },
        no);
    // A single archive of an empty list. Preferences::set later writes a list as an array of
    // separate archives, so the first change alters the stored shape; readArchived accepts both,
    // and the caller gets a list either way.
    add(P::Capture::ipCaptureConnections, defaultArchived(QVariantList {}));
    add(P::Capture::ipCaptureTimeout, real(5.0));
    addAll({ P::Capture::Preset::mostRecentUsedPreset, P::Capture::Video::captureDeviceVideo,
               P::Capture::Video::captureDeviceVideoFormat, P::Capture::Video::captureDeviceVideoFrameDuration,
               P::Capture::Audio::captureDeviceAudio, P::Capture::Audio::captureDeviceAudioFormat },
        empty);
    add(P::Capture::Output::captureOutputFormat, text("HD 720"));
    add(P::Capture::Output::captureOutputCodec, text("H.264/AVC"));
    add(P::Capture::Audio::captureEnabledAudioChannels, integer(2));

    // Overlay texts on the video
    addAll({ P::Overlay::Highlight::overlayHighlightEnabled, P::Overlay::Event::overlayEventEnabled,
               P::Overlay::Comment::overlayCommentEnabled, P::Overlay::overlayShowParentName },
        yes);
    // Highlight, event and comment texts all start white on opaque black. Each key holds an
    // archived colour of its own, read with getColor.
    addAll({ P::Overlay::Highlight::overlayHighlightTextColor, P::Overlay::Event::overlayEventTextColor,
               P::Overlay::Comment::overlayCommentTextColor },
        white);
    addAll({ P::Overlay::Highlight::overlayHighlightBackgroundColor, P::Overlay::Event::overlayEventBackgroundColor,
               P::Overlay::Comment::overlayCommentBackgroundColor },
        black);
    add(P::Overlay::overlayFontSize, text("Medium"));
    add(P::Overlay::Event::overlayShowEventsWhen, integer(0));
    add(P::Overlay::Event::overlayShowEventsList, emptyList);

    // Export
    add(P::Export::exportQuality, text("HD 720"));
    add(P::Export::Video::videoExportCodec, text("H.264 Main Auto"));
    add(P::Export::Audio::audioExportCodec, text("AAC"));
    // These two audio rates are text, while the video numbers further down are integers. getInt on
    // either of these returns the caller's default.
    addAll({ P::Export::Audio::audioExportSampleRate, P::Export::Audio::audioExportDataRate }, empty);
    addAll({ P::Export::exportWithOverlay, P::Export::exportWithDrawings, P::Export::exportWithAudio,
               P::Export::Audio::audioExportEnabled },
        yes);
    // Booleans only. The matching numbers have keys of their own below, 1280 by 720, 25 and 2500,
    // so switching one of these on or off leaves its number as it was.
    addAll({ P::Export::Video::videoExportSize, P::Export::Video::videoExportFrameRate,
               P::Export::Video::videoExportDataRate },
        no);
    add(P::Export::Video::videoExportSizeWidth, integer(1280));
    add(P::Export::Video::videoExportSizeHeight, integer(720));
    add(P::Export::Video::videoExportFrameRateFps, integer(25));
    add(P::Export::Video::videoExportDataRateKbps, integer(2500));

    // Remote link and web hook
    addAll({ P::QorlRemote::QorlRemoteDeviceName, P::WebHook::WebHookDeviceName }, text("Quorlane"));
    addAll({ P::QorlRemote::QorlRemoteAutoChoosePort, P::WebHook::WebHookAutoChoosePort }, yes);
    // The three manual ports differ from one another and fit the 16-bit port range of 1 to 65535.
    // They have their own keys, so they stay stored whatever the automatic choice above is set to.
    add(P::QorlRemote::QorlRemoteManualPort, integer(43650));
    add(P::QorlRemote::QorlRemoteManualVideoPort, integer(4365));
    add(P::WebHook::WebHookManualPort, integer(32540));
    add(P::QorlRemote::QorlRemotePublicAddressURL, text(""));

    // Search and replace
    addAll(
        { P::SearchReplace::SearchReplaceOptionsIgnoreCase, P::SearchReplace::Timeline::TimelineSearchReplaceSearchRows,
            P::SearchReplace::Timeline::TimelineSearchReplaceSearcEvents,
            P::SearchReplace::Timeline::TimelineSearchReplaceSearchTimedEvents,
            P::SearchReplace::Timeline::TimelineSearchReplaceSearchGlobalMarkers,
            P::SearchReplace::Playlist::PlaylistSearchReplaceSearchHighlightNames,
            P::SearchReplace::Playlist::PlaylistSearchReplaceSearchEvents,
            P::SearchReplace::Playlist::PlaylistSearchReplaceSearchTimedEvents,
            P::SearchReplace::Playlist::PlaylistSearchReplaceSearchGoupNames,
            P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchHighlight,
            P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchTimedEvent,
            P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchToggle,
            P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchVisual,
            P::SearchReplace::Report::ReportSearchReplaceSearchLabel,
            P::SearchReplace::Report::ReportSearchReplaceSearchImage,
            P::SearchReplace::Global::GlobalSearchReplaceSearchRows,
            P::SearchReplace::Global::GlobalSearchReplaceSearcEvents,
            P::SearchReplace::Global::GlobalSearchReplaceSearchTimedEvents,
            P::SearchReplace::Global::GlobalSearchReplaceSearchGlobalMarkers },
        yes);
    // The search options that start switched off. A key belongs either here or in the list above:
    // named in both, it would trip the assertion in add, or without assertions take this later
    // value.
    addAll({ P::SearchReplace::SearchReplaceOptionsFullWordMatch, P::SearchReplace::SearchReplaceOptionsOnlyInSelection,
               P::SearchReplace::Timeline::TimelineSearchReplaceSearchComments,
               P::SearchReplace::Playlist::PlaylistSearchReplaceSearchHighlightComments,
               P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchEvent,
               P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchAutomation,
               P::SearchReplace::Highlightscheme::HighlightschemeSearchReplaceSearchVariables,
               P::SearchReplace::Report::ReportSearchReplaceSearchVPBlocks,
               P::SearchReplace::Report::ReportSearchReplaceSearchVariables,
               P::SearchReplace::Report::ReportSearchReplaceSearchVariableCustomValues,
               P::SearchReplace::Global::GlobalSearchReplaceIncludeSubFolders,
               P::SearchReplace::Global::GlobalSearchReplaceSearchComments },
        no);

    // Playlists
    addAll({ P::General::playlistDisplayTimes, P::General::playlistDisplayComment, P::General::playlistDisplayEvents,
               P::General::playlistDisplayAngle },
        yes);
    add(P::General::playlistDisplayIndex, no);
    // Durations as doubles, so a fraction such as 2.5 can be stored.
    addAll({ P::Overlay::playlistHighlightImageDuration, P::Overlay::playlistHighlightTitleSlideDuration }, real(5.0));

    // Sports-data imports
    addAll({ P::Timeline::Import::Opta::optaImportHomeTeamColor, P::Timeline::Import::Opta::optaImportHomePlayerColor,
               P::Timeline::Import::SciSports::SciSportsImportHomeTeamColor,
               P::Timeline::Import::SciSports::SciSportsImportHomePlayerColor },
        green);
    // Away teams and players start red and the home ones above green, alike for both import
    // sources. The keys are separate, so a colour changed for one source does not carry over to
    // the other.
    addAll({ P::Timeline::Import::Opta::optaImportAwayTeamColor, P::Timeline::Import::Opta::optaImportAwayPlayerColor,
               P::Timeline::Import::SciSports::SciSportsImportAwayTeamColor,
               P::Timeline::Import::SciSports::SciSportsImportAwayPlayerColor },
        red);

    // Cloud team service
    addAll({ P::Hesk::HeskEmail, P::Hesk::HeskToken, P::Hesk::HeskDefaultOrganisationId, P::Hesk::HeskDownloadLocation,
               P::Hesk::HeskZone },
        empty);
    // The token in the list above has a default like any other text, which is what makes get, set
    // and remove accept its name. registerDefaults leaves it out of the plain store all the same,
    // and reads of it go through readToken.
    addAll({ P::Hesk::HeskSendEmail, P::Hesk::HeskExplicitPermissions, P::Hesk::HeskIncludeTimeline,
               P::Hesk::HeskIncludePlaylists, P::Hesk::HeskIncludeAudio },
        yes);
    addAll({ P::Hesk::HeskIncludeOverlay, P::Hesk::HeskIncludeDrawings }, no);

    // Highlight schemes and reports
    add(P::Highlight::HighlightschemeLastDevice, defaultArchived(QString(QLatin1String(""))));
    // Plain text, although the device setting just before it is an archive that holds a text. This
    // one is read with stringForKey, the other through readArchived; getString works for both.
    add(P::Highlight::HighlightschemeLastDeviceOrientation, empty);
    // Both keys are also named in keysKeptOnReset, so resetToDefaults does not put this empty list
    // over the user's own entries.
    addAll({ P::Highlight::HighlightVariables, P::Highlight::HighlightVariablesColor }, emptyList);
    add(P::Highlight::HighlightschemeShowAllAutomations, no);
    addAll({ P::Highlight::HighlightschemeSnap, P::Report::ReportSnap }, yes);

    // Drawing tools
    addAll({ P::DrawingTool::DrawingToolShow, P::DrawingTool::DrawingToolCleanOnPlay }, no);
    add(P::DrawingTool::DrawingToolStillFrameDuration, real(5.0));
    // One archive of an empty list, the same form as the camera connections.
    add(P::DrawingTool::DrawingToolColorSwatches, defaultArchived(QVariantList {}));
    // The starting opacity of the drawing tools, apart from the callout, which sets 1.0 for
    // itself. Changing it here moves them all, but only for users with no stored value of their
    // own.
    const QVariant alpha = single(0.8f);

    // From here on each tool has its own keys, even where the defaults agree, so a width set for
    // one tool leaves the others alone. The starting widths run from 5 to 16.
    add(P::DrawingTool::Line::DrawingToolLineLineTypeV2, integer(0));
    add(P::DrawingTool::Line::DrawingToolLineArrowTypeV2, integer(3));
    add(P::DrawingTool::Line::DrawingToolLineLineWidthV2, integer(16));
    add(P::DrawingTool::Line::DrawingToolLineAlphaV2, alpha);
    add(P::DrawingTool::Line::DrawingToolLineColorV2, orange);
    addAll({ P::DrawingTool::Line::DrawingToolLineLine3DV2, P::DrawingTool::Line::DrawingToolLineLineAnimateV2 }, yes);

    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerLineTypeV2, integer(0));
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerArrowTypeV2, integer(2));
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerLineWidthV2, integer(8));
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerAlphaV2, alpha);
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerColorV2, orange);
    addAll({ P::DrawingTool::MovePlayer::DrawingToolMovePlayerLine3DV2,
               P::DrawingTool::MovePlayer::DrawingToolMovePlayerLineAnimateV2 },
        yes);
    // Unlike alpha, this float is not a fraction of 1: it starts at 30. The glow below is a
    // separate float that starts at 0, whereas the callout's glow starts at 15.
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerIntensityV2, single(30.0f));
    add(P::DrawingTool::MovePlayer::DrawingToolMovePlayerGlowIntensityV2, single(0.0f));

    add(P::DrawingTool::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2, single(1.0f));
    add(P::DrawingTool::CalloutPlayer::DrawingToolCalloutPlayerColorV2, orange);
    add(P::DrawingTool::CalloutPlayer::DrawingToolCalloutPlayerGlowIntensityV2, single(15.0f));

    add(P::DrawingTool::Shape::Oval::DrawingToolShapeOvalDrawTypeV2, integer(1));
    add(P::DrawingTool::Shape::Oval::DrawingToolShapeOvalLineWidthV2, integer(10));
    add(P::DrawingTool::Shape::Oval::DrawingToolShapeOvalAlphaV2, alpha);
    add(P::DrawingTool::Shape::Oval::DrawingToolShapeOvalColorV2, orange);
    // Both switches start off for the oval and the rectangle, while the line and move-player tools
    // have theirs on.
    addAll({ P::DrawingTool::Shape::Oval::DrawingToolShapeOval3DV2,
               P::DrawingTool::Shape::Oval::DrawingToolShapeOvalAnimateV2 },
        no);

    // The rectangle repeats the oval's starting values under its own keys. Nothing ties the two
    // together, so a change meant for both shapes has to be made twice.
    add(P::DrawingTool::Shape::Rect::DrawingToolShapeRectDrawTypeV2, integer(1));
    add(P::DrawingTool::Shape::Rect::DrawingToolShapeRectLineWidthV2, integer(10));
    add(P::DrawingTool::Shape::Rect::DrawingToolShapeRectAlphaV2, alpha);
    add(P::DrawingTool::Shape::Rect::DrawingToolShapeRectColorV2, orange);
    addAll({ P::DrawingTool::Shape::Rect::DrawingToolShapeRect3DV2,
               P::DrawingTool::Shape::Rect::DrawingToolShapeRectAnimateV2 },
        no);

    // The area starts with draw type 3 and width 5, where the oval and the rectangle have 1 and
    // 10. It has an animation switch but no 3D one.
    add(P::DrawingTool::Area::DrawingToolShapeAreaDrawTypeV2, integer(3));
    add(P::DrawingTool::Area::DrawingToolAreaLineWidthV2, integer(5));
    add(P::DrawingTool::Area::DrawingToolAreaAlphaV2, alpha);
    add(P::DrawingTool::Area::DrawingToolAreaColorV2, orange);
    add(P::DrawingTool::Area::DrawingToolAreaAnimateV2, yes);

    add(P::DrawingTool::Text::DrawingToolTextAlphaV2, alpha);
    add(P::DrawingTool::Text::DrawingToolTextColorV2, orange);
    add(P::DrawingTool::Text::DrawingToolTextAlignmentV2, text("left"));
    // Only the family name is kept, as text; nothing here checks that such a font is installed.
    add(P::DrawingTool::Text::DrawingToolTextFontFamilyNameV2, text("Verdana"));

    add(P::DrawingTool::SpotLight::DrawingToolSpotlightLineWidthV2, integer(10));
    add(P::DrawingTool::SpotLight::DrawingToolSpotlightAlphaV2, alpha);
    add(P::DrawingTool::SpotLight::DrawingToolSpotlightColorV2, orange);
    // The spotlight's parts are independent switches: beam, animation and fill start on, pillar
    // and flag off.
    addAll({ P::DrawingTool::SpotLight::DrawingToolSpotlightBeamV2,
               P::DrawingTool::SpotLight::DrawingToolSpotlightAnimateV2,
               P::DrawingTool::SpotLight::DrawingToolSpotlightFillV2 },
        yes);
    addAll({ P::DrawingTool::SpotLight::DrawingToolSpotlightPillarV2,
               P::DrawingTool::SpotLight::DrawingToolSpotlightFlagV2 },
        no);
    add(P::DrawingTool::SpotLight::DrawingToolSpotlightFontFamilyNameV2, text("Verdana"));

    add(P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorLineTypeV2, integer(0));
    add(P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorLineWidthV2, integer(5));
    add(P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorAlphaV2, alpha);
    add(P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorColorV2, orange);
    add(P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorAnimateV2, yes);

    // Freehand lines have a width, an alpha and a colour, and no type or animation setting.
    // Preferences ignores a name that is not in the table, so a further property needs an entry
    // here first.
    add(P::DrawingTool::Freehand::DrawingToolFreehandLineWidthV2, integer(5));
    add(P::DrawingTool::Freehand::DrawingToolFreehandAlphaV2, alpha);
    add(P::DrawingTool::Freehand::DrawingToolFreehandColorV2, orange);

    add(P::DrawingTool::Zoom::DrawingToolZoomShapeV2, integer(0));
    add(P::DrawingTool::Zoom::DrawingToolZoomWidthV2, integer(5));
    add(P::DrawingTool::Zoom::DrawingToolZoomAlphaV2, alpha);
    add(P::DrawingTool::Zoom::DrawingToolZoomColorV2, orange);
    // Level, darkening and blur are all floats, so a level of 2.0 has to be read with getFloat.
    add(P::DrawingTool::Zoom::DrawingToolZoomLevelV2, single(2.0f));
    add(P::DrawingTool::Zoom::DrawingToolZoomDarkenV2, single(0.2f));
    add(P::DrawingTool::Zoom::DrawingToolZoomBlurV2, single(0.2f));

    add(P::DrawingTool::Pointer::DrawingToolPointerTypeV2, integer(1));
    add(P::DrawingTool::Pointer::DrawingToolPointerLineWidthV2, integer(10));
    add(P::DrawingTool::Pointer::DrawingToolPointerAlphaV2, alpha);
    add(P::DrawingTool::Pointer::DrawingToolPointerColorV2, orange);
    addAll(
        { P::DrawingTool::Pointer::DrawingToolPointer3DV2, P::DrawingTool::Pointer::DrawingToolPointerAnimateV2 }, yes);

    add(P::DrawingTool::Quadrant::DrawingToolQuadrantColor, namedBlack);
    add(P::DrawingTool::Quadrant::DrawingToolQuadrantAlpha, alpha);
    add(P::DrawingTool::Quadrant::DrawingToolQuadrantLineWidth, integer(10));
    add(P::DrawingTool::Quadrant::DrawingToolQuadrantAnimate, yes);
    // Only the first numbered colour is visible at the start; the other three have alpha 0. The
    // unnumbered colour above is a separate setting and starts black.
    add(P::DrawingTool::Quadrant::DrawingToolQuadrantColor1, orange);
    addAll({ P::DrawingTool::Quadrant::DrawingToolQuadrantColor2, P::DrawingTool::Quadrant::DrawingToolQuadrantColor3,
               P::DrawingTool::Quadrant::DrawingToolQuadrantColor4 },
        clear);
    add(P::DrawingTool::Quadrant::DrawingToolQuadrantAngle, single(0.0f));

    // One entry above is enough for a new setting to be read, written and reset. To survive a
    // reset its key must also be listed in keysKeptOnReset.
    return table;
}

// All values here are text, so none needs packing, and an empty QString still carries the type
// that sends the read to stringForKey. Unlike add, this list does not assert on a repeated key;
// the later entry wins. A key should not be in the user table as well: registeredDefault would
// take its kind from there, while registerDefaults would put this value over a plain default.
QHash<QString, QVariant> PreferencesDefaults::builtIn()
{
    using C = PreferenceIdentifier::Cipher;
    // Documents made read-only elsewhere must open here, so the defaults are the keys in use everywhere.
    return {
        { QString::fromLatin1(C::HighlightschemeReadOnlyCipherKey),
            QStringLiteral("Kp3#wLx9!vRt6&yHn2@bDq8^jZc5*uGe") },
        { QString::fromLatin1(C::ReportReadOnlyCipherKey), QStringLiteral("Vw7!Ne2%Lr9&Hs4*Xa6@Pd1#Kt8^Mb3$") },
        { QString::fromLatin1(C::HeskLoginReplyCipherKey), QStringLiteral("Tb5&Qm8!Zk2#Wv6*Ln4@Hx9^Jp3%Rd7$") },
        // The team service's default zone (the cloud client's), an address kept as a setting.
        { QStringLiteral("HeskDefaultZone"), QStringLiteral("hestavel.com") },
        // The maker's version feed, download page and name, kept as settings of the build.
        { QStringLiteral("VersionInformationURL"), QStringLiteral("https://updates.quorlane.com/linux/version.json") },
        { QStringLiteral("ProductDownloadPage"), QStringLiteral("https://www.quorlane.com/download") },
        { QStringLiteral("MakerCompanyName"), QStringLiteral("Quorlane Sports Analytics") },
        // The addresses usage sessions and reports go to, and the support address: the build's.
        { QStringLiteral("AnalyticsSessionsURL"), BuildEndpoints::analyticsSessionsUrl() },
        { QStringLiteral("IssueReportURL"), BuildEndpoints::issueReportUrl() },
        { QStringLiteral("IssueReportFallbackURL"), BuildEndpoints::issueReportFallbackUrl() },
        { QString::fromLatin1(PreferenceIdentifier::General::sportDetectionSupportAddress),
            BuildEndpoints::supportAddress() },
        // Where the last export panel wrote: none yet. A setting no default registers is never stored.
        { QString::fromLatin1(PreferenceIdentifier::Export::lastExportFolder), QString() },
        { QString::fromLatin1(PanelFolderKeys::documents), QString() },
        { QString::fromLatin1(PanelFolderKeys::videos), QString() },
        { QString::fromLatin1(PanelFolderKeys::imports), QString() },
        { QString::fromLatin1(PanelFolderKeys::images), QString() },
        { QString::fromLatin1(PanelFolderKeys::highlightschemes), QString() },
        { QString::fromLatin1(PanelFolderKeys::reports), QString() },
        { QString::fromLatin1(PanelFolderKeys::layouts), QString() },
        { QString::fromLatin1(PanelFolderKeys::variables), QString() },
    };
}
