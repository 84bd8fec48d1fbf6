/*
 * Gives each stored setting a compile-time name, so that a mistyped constant fails to build where
 * a mistyped string would quietly name another setting. The nested structs group the constants for
 * C++ only: the path through them is no part of the string, so the strings share one flat space
 * and must differ from each other whatever struct they stand in. Each constant is spelt exactly
 * like its string, so a search for a stored key leads straight to its declaration. Value types and
 * defaults are not recorded here.
 */
#pragma once

// The keys of every user setting. The strings are the stored format: they are written letter for letter as
// earlier versions wrote them, including "TimelineSearchReplaceSearcEvents", "GlobalSearchReplaceSearcEvents",
// "PlaylistSearchReplaceSearchGoupNames" and the mixed "Hotkey"/"HotKey" endings. Never correct their spelling.
struct PreferenceIdentifier {
    // These strings carry no group prefix, so a new key elsewhere can collide with one of them: a
    // capture key with the string "userName" would read and overwrite the value kept here. Search
    // the whole header before adding a plain name.
    struct General {
        static constexpr const char* skin = "skin";
        static constexpr const char* moveOrCopyVideo = "moveOrCopyVideo";
        static constexpr const char* showVideoControls = "showVideoControls";
        static constexpr const char* showActiveHighlightsOnVideo = "showActiveHighlightsOnVideo";
        static constexpr const char* sendCrashReports = "sendCrashReports";
        static constexpr const char* crashCounter = "crashCounter";
        // Ends in "HotKey" with a capital K, while the two keys after it end in "Hotkey". A key
        // put together from an action and a shared ending would miss either this one or those.
        static constexpr const char* stopHighlightsHotKey = "stopHighlightsHotKey";
        static constexpr const char* addGlobalMarkerHotkey = "addGlobalMarkerHotkey";
        static constexpr const char* removeEndHighlightHotkey = "removeEndHighlightHotkey";
        static constexpr const char* restoreTimelineTime = "restoreTimelineTime";
        static constexpr const char* restorePlaylistGroupState = "restorePlaylistGroupState";
        static constexpr const char* acceptedGeneralConditionsVersion = "acceptedGeneralConditionsVersion";
        static constexpr const char* acceptedGeneralConditionsDate = "acceptedGeneralConditionsDate";
        static constexpr const char* UUID = "UUID";
        static constexpr const char* autoUpdates = "autoUpdates";
        static constexpr const char* userName = "userName";
        static constexpr const char* userEmail = "userEmail";
        static constexpr const char* userPhone = "userPhone";
        // The five playlistDisplay keys are stored independently. Writing one leaves the other
        // four as they were, and one that is absent from the store says nothing about the rest.
        static constexpr const char* playlistDisplayTimes = "playlistDisplayTimes";
        static constexpr const char* playlistDisplayIndex = "playlistDisplayIndex";
        static constexpr const char* playlistDisplayComment = "playlistDisplayComment";
        static constexpr const char* playlistDisplayEvents = "playlistDisplayEvents";
        static constexpr const char* playlistDisplayAngle = "playlistDisplayAngle";
        // The "V2" belongs to the key. A value stored under "lastStartDate" is not found through
        // this constant, and dropping the suffix would lose sight of the value stored now.
        static constexpr const char* lastStartDateV2 = "lastStartDateV2";
        static constexpr const char* closeDialogOnReturn = "closeDialogOnReturn";
        static constexpr const char* removeOriginalsAfterCombine = "removeOriginalsAfterCombine";
        // Whether usage sessions are written and sent; off unless the user switches it on.
        static constexpr const char* sendUsageStatistics = "sendUsageStatistics";
        // The maker's support address, the recipient of sport detection sample packages; the build's by default.
        static constexpr const char* sportDetectionSupportAddress = "sportDetectionSupportAddress";
    };
    // SearchReplace nests a struct of the same name. Inside SearchReplace a plain Timeline means
    // that one, so code there that wants these keys has to write PreferenceIdentifier::Timeline.
    struct Timeline {
        static constexpr const char* timelineMoveHighlightsSeconds = "timelineMoveHighlightsSeconds";
        // The one key directly in this struct whose string does not begin with "timeline"; a
        // search of the store by that prefix passes over it.
        static constexpr const char* videoResizeMaxSeconds = "videoResizeMaxSeconds";
        static constexpr const char* timelineShowHighlightCount = "timelineShowHighlightCount";
        static constexpr const char* timelineShowHighlightIndex = "timelineShowHighlightIndex";
        static constexpr const char* timelineAppearanceColor = "timelineAppearanceColor";
        static constexpr const char* timelineRowInsertion = "timelineRowInsertion";
        // The unit is in the name, and a stored number carries none of its own. Keeping
        // milliseconds under this key would turn a stored 5 from five seconds into five
        // milliseconds, so another unit needs another key.
        static constexpr const char* timelineGrowStartSeconds = "timelineGrowStartSeconds";
        static constexpr const char* timelineGrowEndSeconds = "timelineGrowEndSeconds";
        // Begins with the whole of "timelineMoveHighlightsSeconds", the first key of this struct.
        // They are two settings, so a lookup or removal must match the entire key and not just its
        // start.
        static constexpr const char* timelineMoveHighlightsSecondsLastUsed = "timelineMoveHighlightsSecondsLastUsed";
        // Holds no key itself, only one struct for each import source. The source's name stands at
        // the front of each string, which keeps the otherwise equal endings apart.
        struct Import {
            // Two sides times two kinds make the four keys: Home and Away, each with Team and
            // Player. A colour changed for one source does not touch the one stored for the other.
            struct Opta {
                static constexpr const char* optaImportHomeTeamColor = "optaImportHomeTeamColor";
                static constexpr const char* optaImportAwayTeamColor = "optaImportAwayTeamColor";
                static constexpr const char* optaImportHomePlayerColor = "optaImportHomePlayerColor";
                static constexpr const char* optaImportAwayPlayerColor = "optaImportAwayPlayerColor";
            };
            // Has the same four endings as Opta, but the prefix starts with a capital:
            // "optaImportHomeTeamColor" corresponds to "SciSportsImportHomeTeamColor". Lowering
            // that S to match would name a different setting.
            struct SciSports {
                static constexpr const char* SciSportsImportHomeTeamColor = "SciSportsImportHomeTeamColor";
                static constexpr const char* SciSportsImportAwayTeamColor = "SciSportsImportAwayTeamColor";
                static constexpr const char* SciSportsImportHomePlayerColor = "SciSportsImportHomePlayerColor";
                static constexpr const char* SciSportsImportAwayPlayerColor = "SciSportsImportAwayPlayerColor";
            };
        };
    };
    // The three options declared first have no scope in their strings, so one stored value serves
    // each search that reads them. What to search in is stored per scope in the nested structs,
    // whose strings begin with the name of their struct.
    struct SearchReplace {
        static constexpr const char* SearchReplaceOptionsIgnoreCase = "SearchReplaceOptionsIgnoreCase";
        static constexpr const char* SearchReplaceOptionsFullWordMatch = "SearchReplaceOptionsFullWordMatch";
        static constexpr const char* SearchReplaceOptionsOnlyInSelection = "SearchReplaceOptionsOnlyInSelection";
        // Exchanging "Timeline" for "Global" in these five strings gives five of the strings in
        // Global, the odd "SearcEvents" included. The two sets are still stored apart, so a kind
        // added to both scopes takes two constants.
        struct Timeline {
            static constexpr const char* TimelineSearchReplaceSearchRows = "TimelineSearchReplaceSearchRows";
            static constexpr const char* TimelineSearchReplaceSearchComments = "TimelineSearchReplaceSearchComments";
            static constexpr const char* TimelineSearchReplaceSearcEvents = "TimelineSearchReplaceSearcEvents";
            static constexpr const char* TimelineSearchReplaceSearchTimedEvents
                = "TimelineSearchReplaceSearchTimedEvents";
            static constexpr const char* TimelineSearchReplaceSearchGlobalMarkers
                = "TimelineSearchReplaceSearchGlobalMarkers";
        };
        struct Playlist {
            static constexpr const char* PlaylistSearchReplaceSearchHighlightNames
                = "PlaylistSearchReplaceSearchHighlightNames";
            static constexpr const char* PlaylistSearchReplaceSearchHighlightComments
                = "PlaylistSearchReplaceSearchHighlightComments";
            // Spelt "SearchEvents", unlike the "SearcEvents" of Timeline and Global. Building the
            // key from the scope and their ending would give "PlaylistSearchReplaceSearcEvents",
            // which is declared nowhere here; use the constant instead.
            static constexpr const char* PlaylistSearchReplaceSearchEvents = "PlaylistSearchReplaceSearchEvents";
            static constexpr const char* PlaylistSearchReplaceSearchTimedEvents
                = "PlaylistSearchReplaceSearchTimedEvents";
            static constexpr const char* PlaylistSearchReplaceSearchGoupNames = "PlaylistSearchReplaceSearchGoupNames";
        };
        // The kinds are in the singular here, apart from Variables: "SearchEvent" and
        // "SearchTimedEvent", where Playlist has "SearchEvents" and "SearchTimedEvents". Endings
        // cannot be carried over from the other scopes unchanged.
        struct Highlightscheme {
            static constexpr const char* HighlightschemeSearchReplaceSearchHighlight
                = "HighlightschemeSearchReplaceSearchHighlight";
            static constexpr const char* HighlightschemeSearchReplaceSearchEvent
                = "HighlightschemeSearchReplaceSearchEvent";
            static constexpr const char* HighlightschemeSearchReplaceSearchTimedEvent
                = "HighlightschemeSearchReplaceSearchTimedEvent";
            static constexpr const char* HighlightschemeSearchReplaceSearchToggle
                = "HighlightschemeSearchReplaceSearchToggle";
            static constexpr const char* HighlightschemeSearchReplaceSearchVisual
                = "HighlightschemeSearchReplaceSearchVisual";
            static constexpr const char* HighlightschemeSearchReplaceSearchAutomation
                = "HighlightschemeSearchReplaceSearchAutomation";
            static constexpr const char* HighlightschemeSearchReplaceSearchVariables
                = "HighlightschemeSearchReplaceSearchVariables";
        };
        // Not the same struct as PreferenceIdentifier::Report, which holds the snap setting.
        // Strings of both begin with "Report", so that prefix alone does not tell which one a
        // stored key belongs to.
        struct Report {
            static constexpr const char* ReportSearchReplaceSearchLabel = "ReportSearchReplaceSearchLabel";
            static constexpr const char* ReportSearchReplaceSearchImage = "ReportSearchReplaceSearchImage";
            static constexpr const char* ReportSearchReplaceSearchVPBlocks = "ReportSearchReplaceSearchVPBlocks";
            static constexpr const char* ReportSearchReplaceSearchVariables = "ReportSearchReplaceSearchVariables";
            static constexpr const char* ReportSearchReplaceSearchVariableCustomValues
                = "ReportSearchReplaceSearchVariableCustomValues";
        };
        // Two keys here, IncludeSubFolders and LastPath, lack the second "Search" that the strings
        // of the other scopes have. They have no counterpart in those scopes, so code that treats
        // the scopes alike must handle them separately.
        struct Global {
            static constexpr const char* GlobalSearchReplaceIncludeSubFolders = "GlobalSearchReplaceIncludeSubFolders";
            static constexpr const char* GlobalSearchReplaceLastPath = "GlobalSearchReplaceLastPath";
            static constexpr const char* GlobalSearchReplaceSearchRows = "GlobalSearchReplaceSearchRows";
            static constexpr const char* GlobalSearchReplaceSearchComments = "GlobalSearchReplaceSearchComments";
            static constexpr const char* GlobalSearchReplaceSearcEvents = "GlobalSearchReplaceSearcEvents";
            static constexpr const char* GlobalSearchReplaceSearchTimedEvents = "GlobalSearchReplaceSearchTimedEvents";
            static constexpr const char* GlobalSearchReplaceSearchGlobalMarkers
                = "GlobalSearchReplaceSearchGlobalMarkers";
        };
    };
    struct Capture {
        static constexpr const char* showCaptureTimer = "showCaptureTimer";
        static constexpr const char* showCaptureAudioLevelMeters = "showCaptureAudioLevelMeters";
        static constexpr const char* showCaptureProgress = "showCaptureProgress";
        // Neither the name nor the string gives a unit, unlike the keys that end in "Seconds". The
        // code that writes the number and the code that reads it have to agree on one, so change
        // them together.
        static constexpr const char* ipCaptureTimeout = "ipCaptureTimeout";
        static constexpr const char* showCameraInformation = "showCameraInformation";
        static constexpr const char* captureAutoStartRemoteServer = "captureAutoStartRemoteServer";
        // Kept with the capture settings, while the device name and the ports are in the WebHook
        // struct further down. Clearing that group by its prefix leaves this value in place.
        static constexpr const char* captureAutoStartWebHook = "captureAutoStartWebHook";
        static constexpr const char* ipCaptureConnections = "ipCaptureConnections";
        struct Preset {
            static constexpr const char* mostRecentUsedPreset = "mostRecentUsedPreset";
        };
        struct Video {
            // Device, format and frame duration are three keys with nothing in the store that ties
            // them together. Rewriting the device alone leaves the format and duration chosen for
            // the previous one, so a change of device has to consider all three.
            static constexpr const char* captureDeviceVideo = "captureDeviceVideo";
            static constexpr const char* captureDeviceVideoFormat = "captureDeviceVideoFormat";
            static constexpr const char* captureDeviceVideoFrameDuration = "captureDeviceVideoFrameDuration";
        };
        struct Audio {
            static constexpr const char* captureDeviceAudio = "captureDeviceAudio";
            static constexpr const char* captureDeviceAudioFormat = "captureDeviceAudioFormat";
            // Departs from the "captureDeviceAudio" start of its neighbours, so a filter on that
            // prefix finds two of the three keys in this struct.
            static constexpr const char* captureEnabledAudioChannels = "captureEnabledAudioChannels";
        };
        struct Output {
            static constexpr const char* captureOutputFormat = "captureOutputFormat";
            static constexpr const char* captureOutputCodec = "captureOutputCodec";
        };
    };
    struct Playback {
        static constexpr const char* showMultiAngleDots = "showMultiAngleDots";
        static constexpr const char* selectedScreenForFullscreen = "selectedScreenForFullscreen";
        static constexpr const char* videoFastForwardSeconds = "videoFastForwardSeconds";
        static constexpr const char* videoAngleSwitchRewindTime = "videoAngleSwitchRewindTime";
        static constexpr const char* emptyAngleVideo = "emptyAngleVideo";
        static constexpr const char* showAngleNameOnVideo = "showAngleNameOnVideo";
        static constexpr const char* enableDrawingToolFieldOverlay = "enableDrawingToolFieldOverlay";
        static constexpr const char* autoRewindVideo = "autoRewindVideo";
        // MB of decoded frames the players of a window keep together.
        static constexpr const char* videoFrameMemoryMegabytes = "videoFrameMemoryMegabytes";
        // Both keys have a twin in Sub, with "Sub" for "Main" in the string. That makes four
        // stored values, and setting the volume under one key leaves the other volume as it was.
        struct Main {
            static constexpr const char* volumeMainVideo = "volumeMainVideo";
            static constexpr const char* playbackRateMainVideo = "playbackRateMainVideo";
        };
        // The words "sub video" come first in some strings ("subVideoAutoPlay") and last in others
        // ("volumeSubVideo"), so no single prefix or suffix picks out this group.
        struct Sub {
            static constexpr const char* subVideoAutoPlay = "subVideoAutoPlay";
            static constexpr const char* subVideoOrderPlay = "subVideoOrderPlay";
            static constexpr const char* volumeSubVideo = "volumeSubVideo";
            static constexpr const char* playbackRateSubVideo = "playbackRateSubVideo";
            static constexpr const char* showHighlightschemeSubVideo = "showHighlightschemeSubVideo";
            static constexpr const char* showDrawingToolSubVideo = "showDrawingToolSubVideo";
            static constexpr const char* showNavigatorSubVideo = "showNavigatorSubVideo";
            static constexpr const char* showOverlaySubVideo = "showOverlaySubVideo";
            // Starts with a small d and stands here, not in the DrawingTool struct, whose strings
            // begin with "DrawingTool". Where case counts, a search for that prefix does not find
            // it.
            static constexpr const char* drawingToolPosition = "drawingToolPosition";
            // The four strings begin with "subVideoPresentation", with no dot or slash between the
            // levels. The nesting therefore cannot be worked out from a stored key, and moving a
            // constant to another struct does not alter what is stored.
            struct Presentation {
                static constexpr const char* subVideoPresentationDisplayMode = "subVideoPresentationDisplayMode";
                static constexpr const char* subVideoPresentationShowName = "subVideoPresentationShowName";
                static constexpr const char* subVideoPresentationShowEvents = "subVideoPresentationShowEvents";
                static constexpr const char* subVideoPresentationShowComment = "subVideoPresentationShowComment";
            };
        };
    };
    struct Overlay {
        static constexpr const char* overlayFontSize = "overlayFontSize";
        // This key and the next begin with "playlistHighlight", not "overlay". Resetting the
        // overlay settings by prefix would pass over both.
        static constexpr const char* playlistHighlightImageDuration = "playlistHighlightImageDuration";
        static constexpr const char* playlistHighlightTitleSlideDuration = "playlistHighlightTitleSlideDuration";
        static constexpr const char* overlayShowParentName = "overlayShowParentName";
        // Highlight, Event and Comment share the endings Enabled, TextColor and BackgroundColor.
        // Text and background are stored apart, so resetting one colour can leave it next to a
        // stored one it was not chosen with.
        struct Highlight {
            static constexpr const char* overlayHighlightEnabled = "overlayHighlightEnabled";
            static constexpr const char* overlayHighlightTextColor = "overlayHighlightTextColor";
            static constexpr const char* overlayHighlightBackgroundColor = "overlayHighlightBackgroundColor";
        };
        struct Event {
            static constexpr const char* overlayEventEnabled = "overlayEventEnabled";
            static constexpr const char* overlayEventTextColor = "overlayEventTextColor";
            static constexpr const char* overlayEventBackgroundColor = "overlayEventBackgroundColor";
            // This key and the next begin with "overlayShowEvents", not "overlayEvent", and have
            // nothing like them in Highlight or Comment. A loop over the endings the three structs
            // share does not reach them.
            static constexpr const char* overlayShowEventsWhen = "overlayShowEventsWhen";
            static constexpr const char* overlayShowEventsList = "overlayShowEventsList";
        };
        struct Comment {
            static constexpr const char* overlayCommentEnabled = "overlayCommentEnabled";
            static constexpr const char* overlayCommentTextColor = "overlayCommentTextColor";
            static constexpr const char* overlayCommentBackgroundColor = "overlayCommentBackgroundColor";
        };
    };
    struct Export {
        static constexpr const char* exportQuality = "exportQuality";
        static constexpr const char* exportWithOverlay = "exportWithOverlay";
        static constexpr const char* exportWithDrawings = "exportWithDrawings";
        // A different key from Audio::audioExportEnabled below. Writing one does not switch the
        // other, so code that reads only one of them does not see a change made to its neighbour.
        static constexpr const char* exportWithAudio = "exportWithAudio";
        // The folder the last export panel wrote into; the next panel opens there.
        static constexpr const char* lastExportFolder = "lastExportFolder";
        struct Video {
            static constexpr const char* videoExportCodec = "videoExportCodec";
            // Size, frame rate and data rate each have a plain key and longer ones that begin with
            // it: "videoExportDataRate" is also the start of "videoExportDataRateKbps". Writing
            // the plain key leaves the longer ones unchanged, so a full change takes two writes,
            // and three for the size with its width and height.
            static constexpr const char* videoExportSize = "videoExportSize";
            static constexpr const char* videoExportSizeWidth = "videoExportSizeWidth";
            static constexpr const char* videoExportSizeHeight = "videoExportSizeHeight";
            static constexpr const char* videoExportFrameRate = "videoExportFrameRate";
            static constexpr const char* videoExportFrameRateFps = "videoExportFrameRateFps";
            static constexpr const char* videoExportDataRate = "videoExportDataRate";
            static constexpr const char* videoExportDataRateKbps = "videoExportDataRateKbps";
        };
        struct Audio {
            static constexpr const char* audioExportEnabled = "audioExportEnabled";
            static constexpr const char* audioExportCodec = "audioExportCodec";
            static constexpr const char* audioExportSampleRate = "audioExportSampleRate";
            // Has no companion ending in "Kbps", as the video data rate does, so the unit of a
            // stored number cannot be read off the key.
            static constexpr const char* audioExportDataRate = "audioExportDataRate";
        };
    };
    // One more string with this prefix, "HeskLoginReplyCipherKey", is declared in Cipher. Removing
    // each stored key that begins with "Hesk" would take that setting along, so go through the
    // constants of this struct instead.
    struct Hesk {
        static constexpr const char* HeskEmail = "HeskEmail";
        static constexpr const char* HeskToken = "HeskToken";
        static constexpr const char* HeskDefaultOrganisationId = "HeskDefaultOrganisationId";
        static constexpr const char* HeskExplicitPermissions = "HeskExplicitPermissions";
        static constexpr const char* HeskSendEmail = "HeskSendEmail";
        static constexpr const char* HeskIncludeTimeline = "HeskIncludeTimeline";
        static constexpr const char* HeskIncludePlaylists = "HeskIncludePlaylists";
        static constexpr const char* HeskDownloadLocation = "HeskDownloadLocation";
        // Overlay, drawings and audio have keys of their own here, apart from exportWithOverlay,
        // exportWithDrawings and exportWithAudio in Export. A change there does not alter the
        // values stored under these.
        static constexpr const char* HeskIncludeOverlay = "HeskIncludeOverlay";
        static constexpr const char* HeskIncludeDrawings = "HeskIncludeDrawings";
        static constexpr const char* HeskIncludeAudio = "HeskIncludeAudio";
        static constexpr const char* HeskZone = "HeskZone";
    };
    struct QorlRemote {
        static constexpr const char* QorlRemoteDeviceName = "QorlRemoteDeviceName";
        static constexpr const char* QorlRemoteAutoChoosePort = "QorlRemoteAutoChoosePort";
        static constexpr const char* QorlRemoteManualPort = "QorlRemoteManualPort";
        // A second port beside QorlRemoteManualPort, while there is a single
        // QorlRemoteAutoChoosePort. The two ports are stored apart, and writing one does not move
        // the other.
        static constexpr const char* QorlRemoteManualVideoPort = "QorlRemoteManualVideoPort";
        // Where the panels ask for this machine's public address; empty asks nobody.
        static constexpr const char* QorlRemotePublicAddressURL = "QorlRemotePublicAddressURL";
    };
    // The endings are those of QorlRemote, without the video port and the public address. Only the
    // prefix separates them: a line copied from there with its string unchanged would make both
    // read and write the same port.
    struct WebHook {
        static constexpr const char* WebHookDeviceName = "WebHookDeviceName";
        static constexpr const char* WebHookAutoChoosePort = "WebHookAutoChoosePort";
        static constexpr const char* WebHookManualPort = "WebHookManualPort";
    };
    // Some strings begin with "Highlightscheme", the others with "HighlightVariables". The first
    // prefix also opens the strings of SearchReplace::Highlightscheme and one in Cipher, so it
    // does not select this group.
    struct Highlight {
        static constexpr const char* HighlightschemeLastDevice = "HighlightschemeLastDevice";
        static constexpr const char* HighlightschemeLastDeviceOrientation = "HighlightschemeLastDeviceOrientation";
        static constexpr const char* HighlightVariables = "HighlightVariables";
        static constexpr const char* HighlightVariablesColor = "HighlightVariablesColor";
        static constexpr const char* HighlightschemeShowAllAutomations = "HighlightschemeShowAllAutomations";
        static constexpr const char* HighlightschemeSnap = "HighlightschemeSnap";
    };
    // ReportSnap and HighlightschemeSnap are two keys, so snapping is remembered separately for
    // each.
    struct Report {
        static constexpr const char* ReportSnap = "ReportSnap";
    };
    // Each tool stores its own colour and alpha, so a choice made for one does not carry over to
    // the next. The strings end in "V2" except for the keys declared directly here and those in
    // Quadrant; adding or dropping the suffix to make them uniform would name other settings.
    struct DrawingTool {
        static constexpr const char* DrawingToolShow = "DrawingToolShow";
        static constexpr const char* DrawingToolCleanOnPlay = "DrawingToolCleanOnPlay";
        static constexpr const char* DrawingToolStillFrameDuration = "DrawingToolStillFrameDuration";
        // The colours saved under the colour wheel, a list of colours.
        static constexpr const char* DrawingToolColorSwatches = "DrawingToolColorSwatches";
        // The doubled "Line" is intended: the first names the tool, the second begins the ending.
        // "DrawingToolLine", "LineWidth" and "V2" make "DrawingToolLineLineWidthV2".
        struct Line {
            static constexpr const char* DrawingToolLineLineTypeV2 = "DrawingToolLineLineTypeV2";
            static constexpr const char* DrawingToolLineArrowTypeV2 = "DrawingToolLineArrowTypeV2";
            static constexpr const char* DrawingToolLineColorV2 = "DrawingToolLineColorV2";
            static constexpr const char* DrawingToolLineAlphaV2 = "DrawingToolLineAlphaV2";
            static constexpr const char* DrawingToolLineLineWidthV2 = "DrawingToolLineLineWidthV2";
            static constexpr const char* DrawingToolLineLine3DV2 = "DrawingToolLineLine3DV2";
            static constexpr const char* DrawingToolLineLineAnimateV2 = "DrawingToolLineLineAnimateV2";
        };
        // Oval and Rect have the same six endings, and each shape keeps its own six values. A
        // setting meant for both needs a constant in each.
        struct Shape {
            struct Oval {
                static constexpr const char* DrawingToolShapeOvalDrawTypeV2 = "DrawingToolShapeOvalDrawTypeV2";
                static constexpr const char* DrawingToolShapeOvalColorV2 = "DrawingToolShapeOvalColorV2";
                static constexpr const char* DrawingToolShapeOvalAlphaV2 = "DrawingToolShapeOvalAlphaV2";
                static constexpr const char* DrawingToolShapeOvalLineWidthV2 = "DrawingToolShapeOvalLineWidthV2";
                // The tool's name is followed directly by "3D" here, in Rect and in Pointer, but
                // by "Line3D" in Line and MovePlayer. An ending copied between those two sets does
                // not fit.
                static constexpr const char* DrawingToolShapeOval3DV2 = "DrawingToolShapeOval3DV2";
                static constexpr const char* DrawingToolShapeOvalAnimateV2 = "DrawingToolShapeOvalAnimateV2";
            };
            struct Rect {
                static constexpr const char* DrawingToolShapeRectDrawTypeV2 = "DrawingToolShapeRectDrawTypeV2";
                static constexpr const char* DrawingToolShapeRectColorV2 = "DrawingToolShapeRectColorV2";
                static constexpr const char* DrawingToolShapeRectAlphaV2 = "DrawingToolShapeRectAlphaV2";
                static constexpr const char* DrawingToolShapeRectLineWidthV2 = "DrawingToolShapeRectLineWidthV2";
                static constexpr const char* DrawingToolShapeRect3DV2 = "DrawingToolShapeRect3DV2";
                static constexpr const char* DrawingToolShapeRectAnimateV2 = "DrawingToolShapeRectAnimateV2";
            };
        };
        struct Area {
            // The only string of this struct with "Shape" in it; the other four begin with
            // "DrawingToolArea". Deriving it from them would give "DrawingToolAreaDrawTypeV2",
            // which is not declared.
            static constexpr const char* DrawingToolShapeAreaDrawTypeV2 = "DrawingToolShapeAreaDrawTypeV2";
            static constexpr const char* DrawingToolAreaColorV2 = "DrawingToolAreaColorV2";
            static constexpr const char* DrawingToolAreaAlphaV2 = "DrawingToolAreaAlphaV2";
            static constexpr const char* DrawingToolAreaLineWidthV2 = "DrawingToolAreaLineWidthV2";
            static constexpr const char* DrawingToolAreaAnimateV2 = "DrawingToolAreaAnimateV2";
        };
        struct Text {
            static constexpr const char* DrawingToolTextAlignmentV2 = "DrawingToolTextAlignmentV2";
            static constexpr const char* DrawingToolTextFontFamilyNameV2 = "DrawingToolTextFontFamilyNameV2";
            static constexpr const char* DrawingToolTextColorV2 = "DrawingToolTextColorV2";
            static constexpr const char* DrawingToolTextAlphaV2 = "DrawingToolTextAlphaV2";
        };
        // The struct is written with a capital L, its strings with a small one: SpotLight holds
        // "DrawingToolSpotlightColorV2". The string cannot be derived from the struct's name.
        struct SpotLight {
            static constexpr const char* DrawingToolSpotlightColorV2 = "DrawingToolSpotlightColorV2";
            static constexpr const char* DrawingToolSpotlightLineWidthV2 = "DrawingToolSpotlightLineWidthV2";
            static constexpr const char* DrawingToolSpotlightAlphaV2 = "DrawingToolSpotlightAlphaV2";
            static constexpr const char* DrawingToolSpotlightBeamV2 = "DrawingToolSpotlightBeamV2";
            static constexpr const char* DrawingToolSpotlightPillarV2 = "DrawingToolSpotlightPillarV2";
            static constexpr const char* DrawingToolSpotlightAnimateV2 = "DrawingToolSpotlightAnimateV2";
            static constexpr const char* DrawingToolSpotlightFillV2 = "DrawingToolSpotlightFillV2";
            static constexpr const char* DrawingToolSpotlightFlagV2 = "DrawingToolSpotlightFlagV2";
            static constexpr const char* DrawingToolSpotlightFontFamilyNameV2 = "DrawingToolSpotlightFontFamilyNameV2";
        };
        // These strings keep the capital L. A prefix match that ignores case would take them for
        // keys of SpotLight, since "DrawingToolSpotLightConnector" then begins with
        // "DrawingToolSpotlight".
        struct SpotLightConnector {
            static constexpr const char* DrawingToolSpotLightConnectorColorV2 = "DrawingToolSpotLightConnectorColorV2";
            static constexpr const char* DrawingToolSpotLightConnectorAlphaV2 = "DrawingToolSpotLightConnectorAlphaV2";
            static constexpr const char* DrawingToolSpotLightConnectorAnimateV2
                = "DrawingToolSpotLightConnectorAnimateV2";
            static constexpr const char* DrawingToolSpotLightConnectorLineTypeV2
                = "DrawingToolSpotLightConnectorLineTypeV2";
            static constexpr const char* DrawingToolSpotLightConnectorLineWidthV2
                = "DrawingToolSpotLightConnectorLineWidthV2";
        };
        struct MovePlayer {
            static constexpr const char* DrawingToolMovePlayerLineTypeV2 = "DrawingToolMovePlayerLineTypeV2";
            static constexpr const char* DrawingToolMovePlayerArrowTypeV2 = "DrawingToolMovePlayerArrowTypeV2";
            static constexpr const char* DrawingToolMovePlayerColorV2 = "DrawingToolMovePlayerColorV2";
            static constexpr const char* DrawingToolMovePlayerAlphaV2 = "DrawingToolMovePlayerAlphaV2";
            static constexpr const char* DrawingToolMovePlayerLineWidthV2 = "DrawingToolMovePlayerLineWidthV2";
            static constexpr const char* DrawingToolMovePlayerLine3DV2 = "DrawingToolMovePlayerLine3DV2";
            static constexpr const char* DrawingToolMovePlayerLineAnimateV2 = "DrawingToolMovePlayerLineAnimateV2";
            // Intensity and GlowIntensity are two settings of this tool, stored side by side.
            // CalloutPlayer has only the glow one, under its own prefix.
            static constexpr const char* DrawingToolMovePlayerIntensityV2 = "DrawingToolMovePlayerIntensityV2";
            static constexpr const char* DrawingToolMovePlayerGlowIntensityV2 = "DrawingToolMovePlayerGlowIntensityV2";
        };
        struct CalloutPlayer {
            static constexpr const char* DrawingToolCalloutPlayerColorV2 = "DrawingToolCalloutPlayerColorV2";
            static constexpr const char* DrawingToolCalloutPlayerAlphaV2 = "DrawingToolCalloutPlayerAlphaV2";
            static constexpr const char* DrawingToolCalloutPlayerGlowIntensityV2
                = "DrawingToolCalloutPlayerGlowIntensityV2";
        };
        struct Freehand {
            static constexpr const char* DrawingToolFreehandColorV2 = "DrawingToolFreehandColorV2";
            static constexpr const char* DrawingToolFreehandAlphaV2 = "DrawingToolFreehandAlphaV2";
            static constexpr const char* DrawingToolFreehandLineWidthV2 = "DrawingToolFreehandLineWidthV2";
        };
        struct Zoom {
            static constexpr const char* DrawingToolZoomShapeV2 = "DrawingToolZoomShapeV2";
            static constexpr const char* DrawingToolZoomColorV2 = "DrawingToolZoomColorV2";
            static constexpr const char* DrawingToolZoomAlphaV2 = "DrawingToolZoomAlphaV2";
            // Ends in "Width", where the other tools that store a width use "LineWidth";
            // "DrawingToolZoomLineWidthV2" is not a key here.
            static constexpr const char* DrawingToolZoomWidthV2 = "DrawingToolZoomWidthV2";
            static constexpr const char* DrawingToolZoomLevelV2 = "DrawingToolZoomLevelV2";
            static constexpr const char* DrawingToolZoomDarkenV2 = "DrawingToolZoomDarkenV2";
            static constexpr const char* DrawingToolZoomBlurV2 = "DrawingToolZoomBlurV2";
        };
        struct Pointer {
            static constexpr const char* DrawingToolPointerTypeV2 = "DrawingToolPointerTypeV2";
            static constexpr const char* DrawingToolPointerColorV2 = "DrawingToolPointerColorV2";
            static constexpr const char* DrawingToolPointerAlphaV2 = "DrawingToolPointerAlphaV2";
            static constexpr const char* DrawingToolPointerLineWidthV2 = "DrawingToolPointerLineWidthV2";
            static constexpr const char* DrawingToolPointer3DV2 = "DrawingToolPointer3DV2";
            static constexpr const char* DrawingToolPointerAnimateV2 = "DrawingToolPointerAnimateV2";
        };
        struct Quadrant {
            static constexpr const char* DrawingToolQuadrantColor = "DrawingToolQuadrantColor";
            static constexpr const char* DrawingToolQuadrantLineWidth = "DrawingToolQuadrantLineWidth";
            // The digits run from 1 to 4. A loop from 0 to 3 would ask for
            // "DrawingToolQuadrantColor0", which does not exist, and leave out the fourth.
            // DrawingToolQuadrantColor without a digit is a fifth colour of its own.
            static constexpr const char* DrawingToolQuadrantColor1 = "DrawingToolQuadrantColor1";
            static constexpr const char* DrawingToolQuadrantColor2 = "DrawingToolQuadrantColor2";
            static constexpr const char* DrawingToolQuadrantColor3 = "DrawingToolQuadrantColor3";
            static constexpr const char* DrawingToolQuadrantColor4 = "DrawingToolQuadrantColor4";
            static constexpr const char* DrawingToolQuadrantAngle = "DrawingToolQuadrantAngle";
            static constexpr const char* DrawingToolQuadrantAlpha = "DrawingToolQuadrantAlpha";
            static constexpr const char* DrawingToolQuadrantAnimate = "DrawingToolQuadrantAnimate";
        };
    };

    // Built-in cipher keys, kept as settings so installations can be re-keyed without a new build; their defaults
    // are the keys every installation has used, so documents handed out before stay readable.
    struct Cipher {
        // The strings in this struct are the names the cipher keys are stored under, not the
        // cipher keys. Renaming one leaves a re-keyed installation's value under the old name,
        // where a lookup by the new name does not find it.
        static constexpr const char* HighlightschemeReadOnlyCipherKey = "HighlightschemeReadOnlyCipherKey";
        static constexpr const char* ReportReadOnlyCipherKey = "ReportReadOnlyCipherKey";
        static constexpr const char* HeskLoginReplyCipherKey = "HeskLoginReplyCipherKey";
    };
};
