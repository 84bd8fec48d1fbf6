/*
 * Builds the metadata items from the application's version text and the optional title.
 */
#include "services/SoftwareMetadata.h"

#include "services/SystemInformation.h"

std::vector<ExportSession::MetadataItem> softwareMetadataItems(const std::optional<QString>& title)
{
    using Key = ExportSession::MetadataItem::Key;
    const QString software = QStringLiteral("Quorlane ") + appVersionString();
    std::vector<ExportSession::MetadataItem> items { { Key::Description, software }, { Key::Software, software } };
    // An empty title still adds an item; only an absent one is left out.
    if (title)
        items.push_back({ Key::Title, *title });
    return items;
}
