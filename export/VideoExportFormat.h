#pragma once

#include <QString>

#include <memory>
#include <vector>

// One export format of the export pane: `setting` is the export session preset it writes with; `localizedName`
// is the menu title, which the "exportQuality" setting stores.
class VideoExportFormat {
public:
    VideoExportFormat(QString name, QString setting, QString localizedName)
        : name(std::move(name))
        , setting(std::move(setting))
        , localizedName(std::move(localizedName))
    {
    }

    const QString name;
    const QString setting;
    const QString localizedName;
};

// The fixed list of export formats; the first one copies the video as it is.
class VideoExportFormats {
public:
    VideoExportFormats() = delete;

    // A new list of the shared entries, in menu order.
    static std::vector<std::shared_ptr<const VideoExportFormat>> all();
    // The first format whose name or localized name is `text` exactly; null when none is.
    static std::shared_ptr<const VideoExportFormat> find(const QString& text);
    // The format an export of the stored quality `text` writes with when it is not the custom title: the one
    // `find` gives, else the first.
    static std::shared_ptr<const VideoExportFormat> exported(const QString& text);
    // The title "exportQuality" holds for the user's custom settings, after the formats in the menus.
    static QString customTitle();
};
