/*
 * Gives posters and observers one shared spelling for each notification.
 * NotificationCenter::post() compares names as strings and reports nothing when no observer
 * matches, so a mistyped literal would go unnoticed, while a mistyped constant does not compile.
 * The values follow no single pattern of capitals or prefixes, so a value cannot be worked out
 * from its constant's name.
 */
#pragma once

// The names of the notifications the subsystems post on NotificationCenter::defaultCenter(), and the
// keys of their user information. Names are compared exactly, case included.
struct NotificationName {
    // Timelines and playlists
    static constexpr const char* timelineChanged = "timelineChanged";
    static constexpr const char* timelineNeedsIssuesCheck = "timelineNeedsIssuesCheck";
    static constexpr const char* updateAndSavePlaylist = "updateAndSavePlaylist";

    // Highlight schemes and tagging
    static constexpr const char* updateInspectors = "updateInspectors";
    static constexpr const char* updateHighlightEditView = "updateHighlightEditView";
    static constexpr const char* inspectorEditName = "inspectorEditName";
    // "scheme" is in lower case in the value too; "savedHighlightScheme" would match nothing.
    static constexpr const char* savedHighlightscheme = "savedHighlightscheme";
    static constexpr const char* updateSubvideoWindows = "updateSubvideoWindows";

    // Reports
    static constexpr const char* reportNeedsRedraw = "reportNeedsRedraw";
    // A separate name, not a special case of reportNeedsRedraw: an observer of one is not called
    // for the other.
    static constexpr const char* reportProgrammingViewNeedsRedraw = "reportProgrammingViewNeedsRedraw";
    static constexpr const char* updateReportInspectors = "updateReportInspectors";
    static constexpr const char* reportUpdateVariableSuggestions = "reportUpdateVariableSuggestions";
    static constexpr const char* savedReport = "savedReport";
    // The value begins with a capital although the constant does not, so copying the constant's
    // name as a literal would miss it.
    static constexpr const char* multiProjectFinishedLoading = "MultiProjectFinishedLoading";
    static constexpr const char* documentDidSave = "DocumentDidSave";
    // Here the value has a prefix that the constant's name lacks.
    static constexpr const char* openDocumentsChanges = "QorlOpenDocumentsChanges";

    // Video and angles
    static constexpr const char* angleVideoHasFoundIssue = "angleVideoHasFoundIssue";
    // The opposite outcome has its own name, so an observer that follows both registers once for
    // each.
    static constexpr const char* angleVideoFoundNoIssues = "angleVideoFoundNoIssues";
    static constexpr const char* angleUpdated = "angleUpdated";
    static constexpr const char* angleLayoutPresetPresetsChanged = "AngleLayoutPresetPresetsChanged";
    // Differs from the name above only in its ending, and the two reach different observers.
    static constexpr const char* angleLayoutPresetUpdatePresets = "AngleLayoutPresetUpdatePresets";
    static constexpr const char* resetAllAngles = "ResetAllAngles";
    static constexpr const char* toggleAngleLayoutDots = "toggleAngleLayoutDots";
    static constexpr const char* toggleAngleNameOnVideo = "toggleAngleNameOnVideo";
    static constexpr const char* angleEditorTableItemVideoPositionsNeedsUpdate
        = "AngleEditorTableItemVideoPositionsNeedsUpdate";

    // Drawing
    static constexpr const char* drawingObjectRectBoundsChanged = "drawingObjectRectBoundsChanged";
    // The dot has no meaning to the centre: names are compared whole, so observing
    // "DrawingToolSubToolbar" does not receive this.
    static constexpr const char* drawingToolSubToolbarUpdateToolbar = "DrawingToolSubToolbar.updateToolbar";

    // Remote link ("incoming" is written in lower case: peers and observers match it exactly)
    static constexpr const char* remoteUpdateRemoteClients = "QorlRemoteUpdateRemoteClients";
    static constexpr const char* remoteIncomingClients = "QorlRemoteincomingClients";
    static constexpr const char* remoteConnectionStatusChange = "RemoteConnectionStatusChange";
    static constexpr const char* remoteConnectionSecurityChange = "RemoteConnectionSecurityChange";

    // Application-wide
    static constexpr const char* appearanceSkinChange = "AppearanceSkinChange";
    static constexpr const char* globalSearchResultFinishedLoading = "GlobalSearchResultFinishedLoading";
    static constexpr const char* globalSearchResultFinishedSearching = "GlobalSearchResultFinishedSearching";
    static constexpr const char* updateImageViewWithFinderImage = "updateImageViewWithFinderImage";

    // Keys of the user information
    struct Key {
        // Keys index Notification::userInfo, a QVariantMap, where case counts as well: this one
        // begins with a capital, the others do not. Looking up a missing key with value() gives an
        // invalid QVariant, not an error.
        static constexpr const char* remoteServer = "RemoteServer"; // with remoteIncomingClients
        static constexpr const char* status = "status"; // with remoteConnectionStatusChange
        static constexpr const char* security = "security"; // with remoteConnectionSecurityChange
        static constexpr const char* document = "document"; // with updateImageViewWithFinderImage
    };
};
