/*
 * Keeps the table that links export titles to session presets and turns a stored title back into
 * its entry. The table is built once, and its order matters, because exported falls back to the
 * entry at the front.
 */
#include "export/VideoExportFormat.h"

#include "media/ExportSession.h"
#include "platform/Localized.h"

std::vector<std::shared_ptr<const VideoExportFormat>> VideoExportFormats::all()
{
    // The localized titles are fetched on the first call and then stay as they are for the life of
    // the process.
    static const std::vector<std::shared_ptr<const VideoExportFormat>> formats = [] {
        auto make = [](const char* name, const char* setting, QString localizedName) {
            return std::make_shared<const VideoExportFormat>(
                QString::fromUtf8(name), QString::fromLatin1(setting), std::move(localizedName));
        };
        return std::vector<std::shared_ptr<const VideoExportFormat>> {
            make("No compression (Pass through)", ExportSession::presetPassthrough,
                localized(
                    "No compression (Pass through)", "Video export format that does NO compression. Pass through.")),
            make("4K (H.265/HEVC)", ExportSession::presetHEVC3840x2160, QStringLiteral("4K (H.265/HEVC)")),
            make("HD 1080 (H.265/HEVC)", ExportSession::presetHEVC1920x1080, QStringLiteral("HD 1080 (H.265/HEVC)")),
            make("HD 1080", ExportSession::preset1920x1080, QStringLiteral("HD 1080")),
            make("HD 720", ExportSession::preset1280x720, QStringLiteral("HD 720")),
            make("Highest", ExportSession::presetHighestQuality,
                localized("Highest", "Video export format that tries to get the highest result")),
            make("Medium", ExportSession::presetMediumQuality,
                localized("Medium", "Video export format that tries to get a medium result")),
            make("Low", ExportSession::presetLowQuality,
                localized("Low", "Video export format that tries to get the lowest result")),
        };
    }();
    return formats;
}

std::shared_ptr<const VideoExportFormat> VideoExportFormats::find(const QString& text)
{
    // Either title leads to the same entry, so a caller may pass the fixed English name or the
    // menu text.
    for (const auto& format : all())
        if (format->name == text || format->localizedName == text)
            return format;
    return nullptr;
}

std::shared_ptr<const VideoExportFormat> VideoExportFormats::exported(const QString& text)
{
    if (auto format = find(text))
        return format;
    // An unknown text such as "HD 900" ends here and is written with pass-through. Another entry
    // at the front would change that.
    return all().front();
}

// The table has no entry for this title, so VideoExporter compares with it before it asks
// exported.
QString VideoExportFormats::customTitle()
{
    return localized("Custom", "custom video preset item");
}
