/*
 * Decides by a peer's build number whether an action goes out to it, and rewrites payloads for
 * peers that read the older record form. A list is rewritten one level deep, with the same test
 * that a single value gets.
 */
#include "remote/RemoteBuildGates.h"

#include "remote/RemoteHighlightOld.h"
#include "remote/RemoteRecordCoding.h"

namespace {

std::optional<QVariant> legacyRecord(const QVariant& value)
{
    if (const auto highlight = ArchivedRemoteHighlight::fromVariant(value))
        return KeyedCoding::toVariant(std::make_shared<RemoteHighlightOld>(*highlight));
    return std::nullopt;
}

} // namespace

bool RemoteBuildGates::shouldSend(RemoteConnectionAction action, qint64 peerBuild)
{
    if (action == RemoteConnectionAction::variables)
        return peerBuild >= firstBuildWithVariables;
    if (isRemotePlaylistAction(action))
        return peerBuild >= firstBuildWithPlaylists;
    return true;
}

QVariantMap RemoteBuildGates::legacyPayload(const QVariantMap& payload)
{
    // QVariantMap shares its data until the first write, so the caller's payload stays as it was.
    QVariantMap rewritten = payload;
    for (auto it = rewritten.begin(); it != rewritten.end(); ++it) {
        if (auto record = legacyRecord(it.value())) {
            it.value() = *record;
        } else if (it.value().typeId() == QMetaType::QVariantList) {
            // toList returns a copy, so the list has to be put back below for its rewritten
            // elements to count.
            QVariantList list = it.value().toList();
            for (QVariant& element : list) {
                if (auto elementRecord = legacyRecord(element))
                    element = *elementRecord;
            }
            it.value() = list;
        } else if (it.key() == QLatin1String("totalTime") && it.value().typeId() == QMetaType::Double) {
            it.value() = QVariant(static_cast<float>(it.value().toDouble()));
        }
    }
    return rewritten;
}
