/*
 * Gathers the name strings of the interface as compile-time constants, so that the code that names
 * a view and the code that looks it up can share one spelling. Nothing here runs or keeps state:
 * the nested structs act as name spaces and need no instance. A caller picks the group by the kind
 * of thing it wants, such as a cell or a column, and then the constant. The compiler checks the
 * name of a constant but not its text, so a wrong string shows only at run time, as a look-up that
 * finds nothing.
 */
#pragma once

// String identifiers by which windows and views are found: storyboard (window family) names, scene
// identifiers, touch-bar identifiers, cell and column identifiers, and the object names of alert accessories.
// A view built in code carries its identifier as its objectName.
struct InterfaceIdentifier {
    // Each constant is a pointer to characters, so `==` between two of them compares addresses,
    // not text; turn one side into a QString before comparing. As static constexpr members they
    // are implicitly inline since C++17, so many source files can include this header without a
    // separate definition.
    struct Storyboard {
        static constexpr const char* main = "Main";
        static constexpr const char* analyser = "Analyser";
        // One word with a single capital, as in the scene "Highlightscheme Window Controller". The
        // touch-bar strings have a capital S in the middle, so the text of one group cannot be
        // derived from that of another.
        static constexpr const char* highlightscheme = "Highlightscheme";
        static constexpr const char* reports = "Reports";
        static constexpr const char* multiProjectReports = "MultiProjectReports";
        static constexpr const char* standalonePlaylist = "StandalonePlaylist";
        static constexpr const char* eventViewer = "EventViewer";
        static constexpr const char* subVideo = "SubVideo";
        static constexpr const char* preferences = "Preferences";
        // Scene holds four names that begin with this word, so the storyboard name alone does not
        // pick a window; the scene name has to go with it.
        static constexpr const char* hesk = "Hesk";
        // The matching scene turns the words round: its string begins with "Import CSV".
        static constexpr const char* csvImport = "CSVImport";
        static constexpr const char* crashHandler = "CrashHandler";
        static constexpr const char* videoStates = "VideoStates";
        static constexpr const char* angleVideoFieldColors = "AngleVideoFieldColors";
        static constexpr const char* videoInformation = "VideoInformation";
        static constexpr const char* fieldColorWizard = "FieldColorWizard";
        static constexpr const char* captureDeviceSelection = "CaptureDeviceSelection";
        static constexpr const char* drawingToolTextEditor = "DrawingToolTextEditor";
        static constexpr const char* titleSlides = "TitleSlides";
        static constexpr const char* titleSlideEditor = "TitleSlideEditor";
        static constexpr const char* angleEditor = "AngleEditor";
        // Unlike angleEditor, this one has no scene constant below, so its initial scene is
        // opened. The same holds for preferences, titleSlides, titleSlideEditor, presentationMode
        // and help.
        static constexpr const char* angleLayoutEditor = "AngleLayoutEditor";
        static constexpr const char* presentationMode = "PresentationMode";
        static constexpr const char* help = "Help";
    };

    // Scenes of the storyboards above; storyboards without a scene here open their initial one.
    struct Scene {
        // The one string of this group that does not end in "Controller", so code cannot count on
        // a common ending.
        static constexpr const char* autoUpdateWindow = "Auto Update Window";
        static constexpr const char* documentWindowController = "Document Window Controller";
        static constexpr const char* highlightschemeWindowController = "Highlightscheme Window Controller";
        static constexpr const char* reportWindowController = "Report Window Controller";
        // Spellings with and without spaces stand side by side: this string has none, the next one
        // has three. They must match character for character, so evening them out here alone would
        // break the look-up.
        static constexpr const char* multiProjectReportsWindowController = "MultiProjectReportsWindowController";
        static constexpr const char* standalonePlaylistWindowController = "Standalone Playlist Window Controller";
        static constexpr const char* eventViewerWindowController = "EventViewerWindowController";
        static constexpr const char* subVideoWindowController = "SubVideoWindowController";
        static constexpr const char* heskLoginWindowController = "HeskLoginWindowController";
        static constexpr const char* heskUploadVideoWindowController = "HeskUploadVideoWindowController";
        static constexpr const char* heskUploadProjectWindowController = "HeskUploadProjectWindowController";
        static constexpr const char* heskDownloadProjectWindowController = "HeskDownloadProjectWindowController";
        static constexpr const char* importCSVWindowController = "Import CSV Window Controller";
        // Mixes both styles: "CrashHandler" is one word, "Window Controller" is two.
        static constexpr const char* crashHandlerWindowController = "CrashHandler Window Controller";
        static constexpr const char* videoStatesWindowController = "VideoStatesWindowController";
        static constexpr const char* angleVideoFieldColorsWindowController = "AngleVideoFieldColorsWindowController";
        static constexpr const char* videoInformationWindowController = "VideoInformationWindowController";
        static constexpr const char* fieldColorWizardWindowController = "FieldColorWizardWindowController";
        static constexpr const char* captureDeviceSelectionWindowController = "CaptureDeviceSelectionWindowController";
        static constexpr const char* drawingToolTextEditorWindowController = "DrawingToolTextEditorWindowController";
        static constexpr const char* angleEditorWindowController = "AngleEditorWindowController";
    };

    // Kept for the commands behind touch-bar items; nothing is displayed on this platform.
    struct TouchBar {
        // The strings of this group share a prefix that ends in `touchBar.`, those of TouchBarItem
        // one that ends in `touchBarItem.`. The dot keeps them apart: a test for the first prefix,
        // dot included, does not match an item.
        static constexpr const char* timeline = "com.Quorlane.touchBar.timeline";
        static constexpr const char* splash = "com.Quorlane.touchBar.splash";
        static constexpr const char* preferences = "com.Quorlane.touchBar.preferences";
        static constexpr const char* reports = "com.Quorlane.touchBar.reports";
        // All in small letters, like the item names that begin with `eventviewer`, whereas the
        // storyboard constant is `eventViewer`. The same difference exists between `subvideo` and
        // `subVideo`.
        static constexpr const char* eventviewer = "com.Quorlane.touchBar.eventviewer";
        static constexpr const char* subvideo = "com.Quorlane.touchBar.subvideo";
        // A bar of its own, while timelineResize and standalonePlaylistResize are items and carry
        // the item prefix.
        static constexpr const char* subvideoResize = "com.Quorlane.touchBar.subvideoResize";
        // The last part of the string equals the constant's name throughout this group, but it is
        // typed by hand: renaming a constant here leaves its string as it was, unlike in
        // TouchBarItem.
        static constexpr const char* angleEditor = "com.Quorlane.touchBar.angleEditor";
        static constexpr const char* angleLayoutEditor = "com.Quorlane.touchBar.angleLayoutEditor";
        static constexpr const char* highlightSchemes = "com.Quorlane.touchBar.highlightSchemes";
        static constexpr const char* standalonePlaylist = "com.Quorlane.touchBar.standalonePlaylist";
    };

    // All items lie in one flat struct, so the first word of a name has to say which window it
    // belongs to: timelineComment, subvideoComment and standalonePlaylistComment differ only in
    // that. A name listed twice is a redeclaration and does not compile.
    struct TouchBarItem {
// `#name` makes a string literal of the argument and the compiler joins it to the literal before
// it, so `timelinePlay` gives the prefix followed by "timelinePlay". Renaming a constant therefore
// changes its identifier too, which is why odd spellings in the list must stay. The semicolon is
// part of the macro, so the uses have none. The macro is undefined after the last item, so it does
// not leak into files that include this header.
#define QUORLANE_TOUCH_BAR_ITEM(name) static constexpr const char* name = "com.Quorlane.touchBarItem." #name;
        // Splash window
        QUORLANE_TOUCH_BAR_ITEM(splashNewProject)
        QUORLANE_TOUCH_BAR_ITEM(splashNewCaptureProject)
        QUORLANE_TOUCH_BAR_ITEM(splashNewHighlightscheme)
        QUORLANE_TOUCH_BAR_ITEM(splashLoadExistingProject)
        QUORLANE_TOUCH_BAR_ITEM(splashLoadLast)
        // Preferences window
        QUORLANE_TOUCH_BAR_ITEM(preferencesGeneral)
        QUORLANE_TOUCH_BAR_ITEM(preferencesTimeline)
        QUORLANE_TOUCH_BAR_ITEM(preferencesPlayback)
        QUORLANE_TOUCH_BAR_ITEM(preferencesCapture)
        QUORLANE_TOUCH_BAR_ITEM(preferencesExport)
        QUORLANE_TOUCH_BAR_ITEM(preferencesReset)
        QUORLANE_TOUCH_BAR_ITEM(preferencesOverlay)
        QUORLANE_TOUCH_BAR_ITEM(preferencesHesk)
        QUORLANE_TOUCH_BAR_ITEM(preferencesQorlRemote)
        // Project main window
        QUORLANE_TOUCH_BAR_ITEM(timelinePlay)
        QUORLANE_TOUCH_BAR_ITEM(timelinePlayheadButton)
        QUORLANE_TOUCH_BAR_ITEM(timelinePlayhead)
        QUORLANE_TOUCH_BAR_ITEM(timelineMovie)
        QUORLANE_TOUCH_BAR_ITEM(timelineRow)
        QUORLANE_TOUCH_BAR_ITEM(timelineGlobalMarker)
        QUORLANE_TOUCH_BAR_ITEM(timelineTags)
        QUORLANE_TOUCH_BAR_ITEM(timelineComment)
        QUORLANE_TOUCH_BAR_ITEM(timelineAddToPlaylist)
        QUORLANE_TOUCH_BAR_ITEM(timelineEventViewer)
        QUORLANE_TOUCH_BAR_ITEM(timelineResize)
        QUORLANE_TOUCH_BAR_ITEM(timelineReport)
        QUORLANE_TOUCH_BAR_ITEM(timelineSwitchToNextAngle)
        // Sub-video window ("Swith" is the stored spelling)
        QUORLANE_TOUCH_BAR_ITEM(subvideoPlay)
        QUORLANE_TOUCH_BAR_ITEM(subvideoPlayhead)
        QUORLANE_TOUCH_BAR_ITEM(subvideoTags)
        QUORLANE_TOUCH_BAR_ITEM(subvideoComment)
        QUORLANE_TOUCH_BAR_ITEM(subvideoAddToPlaylist)
        QUORLANE_TOUCH_BAR_ITEM(subvideoFullScreen)
        QUORLANE_TOUCH_BAR_ITEM(subvideoDrawingTool)
        QUORLANE_TOUCH_BAR_ITEM(subvideoSwithToNextAngle)
        // Event viewer
        QUORLANE_TOUCH_BAR_ITEM(eventviewerMovie)
        QUORLANE_TOUCH_BAR_ITEM(eventviewerAddToPlaylist)
        // Stand-alone playlist
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistMovie)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistFilter)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistAddGroup)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistAddImage)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistEventViewer)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistResize)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistComment)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistEvents)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistName)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistColor)
        QUORLANE_TOUCH_BAR_ITEM(standalonePlaylistHide)
        // Highlight-scheme editor ("alternateStates" keeps its lower-case "a")
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAddHighlight)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAddEvent)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAddTimedEvent)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAddToggle)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAddVisual)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeSettings)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAppearance)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeAutomation)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemealternateStates)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeShowHideTriggers)
        QUORLANE_TOUCH_BAR_ITEM(highlightSchemeSnap)
        // Report window
        QUORLANE_TOUCH_BAR_ITEM(reportsAddLabel)
        QUORLANE_TOUCH_BAR_ITEM(reportsSnap)
        QUORLANE_TOUCH_BAR_ITEM(reportsHideInspector)
        // Angle editors
        QUORLANE_TOUCH_BAR_ITEM(angleEditorAddAngle)
        QUORLANE_TOUCH_BAR_ITEM(angleEditorShowAll)
        QUORLANE_TOUCH_BAR_ITEM(angleEditorHideAll)
        QUORLANE_TOUCH_BAR_ITEM(angleLayoutEditorAddAngle)
#undef QUORLANE_TOUCH_BAR_ITEM
    };

    // Table cell views, collection-view items and headers.
    struct Cell {
        static constexpr const char* recentDocumentItem = "RecentDocumentItem";
        // Four strings begin with "ToolViewPlaylist" and differ only in the last word, so a test
        // on the beginning cannot tell an item from a header, an image or a slide.
        static constexpr const char* toolViewPlaylistItem = "ToolViewPlaylistItem";
        static constexpr const char* toolViewPlaylistHeader = "ToolViewPlaylistHeader";
        static constexpr const char* toolViewPlaylistImage = "ToolViewPlaylistImage";
        static constexpr const char* toolViewPlaylistSlide = "ToolViewPlaylistSlide";
        static constexpr const char* angleEditorTableItemVideoPositions = "AngleEditorTableItemVideoPositions";
        static constexpr const char* angleEditorTableItemName = "AngleEditorTableItemName";
        static constexpr const char* eventViewerNumberView = "EventViewerNumberView";
        static constexpr const char* eventViewerStringView = "EventViewerStringView";
        // Four views share the string but not the constant: each may be renamed on its own.
        static constexpr const char* fieldColorsDataCell = "DataCell";
        // As the text is shared, it identifies a cell only within its own view. A search by object
        // name that starts above several of these views may return a cell of another one, so start
        // it at the view itself.
        static constexpr const char* videoInformationDataCell = "DataCell";
        static constexpr const char* multiProjectReportsDataCell = "DataCell";
        static constexpr const char* captureSourceDataCell = "DataCell";
        // A text of its own, so that header and data cells of the capture-source view can be told
        // apart by name.
        static constexpr const char* captureSourceHeaderCell = "HeaderCell";
        // Names are compared whole, so a look-up for "DataCell" does not find this one, although
        // the string ends that way.
        static constexpr const char* globalSearchDataCell = "GlobalSearchDataCell";
        static constexpr const char* preferencesMenuItem = "PreferencesMenuItem";
        static constexpr const char* helpMenuItem = "HelpMenuItem";
        static constexpr const char* helpSearchItem = "HelpSearchItem";
        // The string ends in "item" with a small i, unlike the constant's name. Object names are
        // compared with case, so use the constant instead of typing the text.
        static constexpr const char* titleSlidesCollectionViewItem = "TitleSlidesCollectionViewitem";
        static constexpr const char* heskUsersAndGroupsViewItem = "HeskUsersAndGroupsViewItem";
        static constexpr const char* colorPickerColorSwatchItem = "ColorPickerColorSwatchItem";
        // Ends in a small "item" as well, like titleSlidesCollectionViewItem.
        static constexpr const char* previewCollectionViewItem = "PreviewCollectionViewitem";
    };

    // Table column identifiers, grouped by view.
    struct Column {
        // "editTimedEvents" is also the beginning of the two strings after it, so test for
        // equality; a prefix test would accept all three.
        struct Events {
            static constexpr const char* editEvents = "editEvents";
            static constexpr const char* editTimedEvents = "editTimedEvents";
            static constexpr const char* editTimedEventsName = "editTimedEventsName";
            static constexpr const char* editTimedEventsTime = "editTimedEventsTime";
        };
        // The first two strings begin with a small letter, the other three with a capital, so the
        // case cannot be guessed from the constant.
        struct EventViewer {
            static constexpr const char* names = "eventViewerNames";
            static constexpr const char* data = "eventViewerData";
            static constexpr const char* rowName = "EventViewerRowName";
            static constexpr const char* highlightCount = "EventViewerHighlightCount";
            static constexpr const char* eventCount = "EventViewerEventCount";
        };
        // Plain words without a prefix: "name" or "status" says nothing about the table it comes
        // from, so these identifiers have a meaning only together with their table.
        struct ExportQueue {
            static constexpr const char* icon = "icon";
            static constexpr const char* name = "name";
            static constexpr const char* type = "type";
            static constexpr const char* status = "status";
            static constexpr const char* progress = "progress";
            static constexpr const char* button = "button";
            // Cannot be called `delete`, which is a C++ keyword. It is a separate column from
            // `button`.
            static constexpr const char* deleteButton = "deleteButton";
        };
        // The first two strings carry no common prefix with the rest; the permission columns all
        // begin with "HeskPermission", one column for each right.
        struct HeskUpload {
            static constexpr const char* usersAndGroupsName = "usersAndGroupsName";
            static constexpr const char* usersAndGroupsIcon = "usersAndGroupsIcon";
            static constexpr const char* permissionRead = "HeskPermissionRead";
            static constexpr const char* permissionEdit = "HeskPermissionEdit";
            static constexpr const char* permissionRemove = "HeskPermissionRemove";
            static constexpr const char* permissionPlaylists = "HeskPermissionPlaylists";
            // Begins with the whole text of permissionPlaylists, so compare for equality or test
            // the longer string first.
            static constexpr const char* permissionPlaylistsSelf = "HeskPermissionPlaylistsSelf";
            static constexpr const char* permissionShare = "HeskPermissionShare";
            static constexpr const char* permissionSharePlaylists = "HeskPermissionSharePlaylists";
            // End of a chain in which each string begins with the one before:
            // "HeskPermissionShare", then "HeskPermissionSharePlaylists", then this one. A prefix
            // test for the first would match all three.
            static constexpr const char* permissionSharePlaylistsSelf = "HeskPermissionSharePlaylistsSelf";
            static constexpr const char* permissionDownload = "HeskPermissionDownload";
        };
        // The constants leave out the prefix that the strings keep: `name` stands for
        // "HeskDownloadProjectName".
        struct HeskDownload {
            static constexpr const char* selected = "HeskDownloadProjectSelected";
            static constexpr const char* name = "HeskDownloadProjectName";
            static constexpr const char* createDate = "HeskDownloadProjectCreateDate";
            static constexpr const char* changeDate = "HeskDownloadProjectChangeDate";
            static constexpr const char* owner = "HeskDownloadProjectOwner";
        };
        // Two sets of columns, told apart by the beginning of the string: four with "device" and
        // two with "playlist".
        struct RemoteServer {
            static constexpr const char* deviceName = "deviceName";
            static constexpr const char* deviceVersion = "deviceVersion";
            static constexpr const char* deviceStatus = "deviceStatus";
            static constexpr const char* deviceConnectionType = "deviceConnectionType";
            static constexpr const char* playlistName = "playlistName";
            static constexpr const char* playlistAccessLevel = "playlistAccessLevel";
        };
        // Name and status occur on both sides, so the "server" or "client" at the front is what
        // keeps "serverStatus" and "clientStatus" distinct.
        struct WebHook {
            static constexpr const char* serverName = "serverName";
            static constexpr const char* serverProject = "serverProject";
            static constexpr const char* serverStatus = "serverStatus";
            static constexpr const char* clientName = "clientName";
            static constexpr const char* clientVersion = "clientVersion";
            static constexpr const char* clientStatus = "clientStatus";
            static constexpr const char* clientCapture = "clientCapture";
        };
        // Close to the MultiProjectReport columns but not interchangeable with them: here the text
        // is "VariableReplacementName", there "MultiProjectVariableReplacement".
        struct Variables {
            static constexpr const char* name = "VariableName";
            static constexpr const char* replacementName = "VariableReplacementName";
        };
        // The name of the struct also occurs as a constant in Storyboard; the two differ in the
        // first letter and in scope.
        struct VideoStates {
            static constexpr const char* name = "VideoStatesName";
            static constexpr const char* issues = "VideoStatesIssues";
            static constexpr const char* actions = "VideoStatesActions";
            static constexpr const char* state = "VideoStatesState";
        };
        struct MultiProjectReport {
            static constexpr const char* variableName = "MultiProjectVariableName";
            static constexpr const char* variableReplacement = "MultiProjectVariableReplacement";
        };
    };

    // Controls and windows; alert accessory readers find their controls by these object names.
    struct Control {
        // The strings for alert fields begin with a small v that the constants lack.
        static constexpr const char* alertTextField = "vAlertTextField";
        static constexpr const char* alertTextAreaField = "vAlertTextAreaField";
        static constexpr const char* alertColorField = "vAlertColorField";
        // Numbered so that an alert with two number fields can read each by name; swapping the two
        // names would swap the values read.
        static constexpr const char* alertFloatField1 = "vAlertFloatField1";
        static constexpr const char* alertFloatField2 = "vAlertFloatField2";
        static constexpr const char* alertPopUpField = "vAlertPopUpField";
        // Has no v in front, unlike the field names above.
        static constexpr const char* skinnedDialog = "SkinnedDialog";
    };
};
