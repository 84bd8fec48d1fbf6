#pragma once

// The settings that hold the folder the last open panel of each kind of file chose from; the next panel of that
// kind opens there.
namespace PanelFolderKeys {

inline constexpr const char* documents = "lastDocumentFolder";
inline constexpr const char* videos = "lastVideoFolder";
inline constexpr const char* imports = "lastImportFolder";

} // namespace PanelFolderKeys
