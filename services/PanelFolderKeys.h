#pragma once

// The settings that hold the folder the last open panel of each kind of file chose from; the next panel of that
// kind opens there.
namespace PanelFolderKeys {

inline constexpr const char* documents = "lastDocumentFolder";
inline constexpr const char* videos = "lastVideoFolder";
inline constexpr const char* imports = "lastImportFolder";
inline constexpr const char* images = "lastImageFolder";
inline constexpr const char* highlightschemes = "lastHighlightschemeFolder";
inline constexpr const char* reports = "lastReportFolder";
// Title slide and angle layouts.
inline constexpr const char* layouts = "lastLayoutFolder";
// Variable values kept as CSV.
inline constexpr const char* variables = "lastVariablesFolder";

} // namespace PanelFolderKeys
