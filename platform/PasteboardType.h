#pragma once

// Pasteboard types of copied model objects (QMimeData formats).
struct PasteboardType {
    static constexpr const char* highlightButton = "com.quorlane.highlight-button";
    static constexpr const char* reportItem = "com.quorlane.reportItem";
    static constexpr const char* reportCustomVariableItem = "com.quorlane.reportCustomVariableItem";
};
