/*
 * Names drag formats as compile-time strings shared by both ends of a drag: the view that fills
 * the QMimeData and the view that tests it have to use the same constant, or the drop is not
 * recognised. The last one is the standard type behind QMimeData::urls().
 */
#pragma once

// Pasteboard types under which the application's own views drag model objects (QMimeData formats).
struct DragType {
    // These are plain char pointers, so compare their text: == between two of them compares
    // addresses.
    static constexpr const char* timelineHighlight = "com.Quorlane.timelineHighlight";
    static constexpr const char* playlistItem = "com.Quorlane.playlistItem";
    static constexpr const char* standalonePlaylistItem = "com.Quorlane.standalonePlaylistItem";
    static constexpr const char* playlistReorder = "com.Quorlane.playlistReorder";
    static constexpr const char* highlightButtonAlternateStateButton
        = "com.Quorlane.highlightButtonAlternateStateButton";
    static constexpr const char* highlightButtonPushStateButton = "com.Quorlane.highlightButtonPushStateButton";
    static constexpr const char* triggerOnActivate = "com.Quorlane.triggerOnActivate";
    static constexpr const char* triggerOnDeactivate = "com.Quorlane.triggerOnDeactivate";
    static constexpr const char* editEvent = "com.Quorlane.editEvent";
    static constexpr const char* angleEditorRow = "com.Quorlane.angleEditorRow";
    static constexpr const char* captureDevicePreview = "com.Quorlane.captureDevicePreview";
    static constexpr const char* combineProjectItem = "com.Quorlane.combineProjectItem";

    // The desktop's type for dropped files.
    static constexpr const char* fileURL = "text/uri-list";
};
