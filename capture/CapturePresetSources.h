#pragma once

#include "platform/KeyedUnarchiver.h"
#include "services/CapturePreset.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class CameraConnection;

// A capture preset of the local database with its sources: the stored record, and in memory the connections
// its archive holds, in the order they were added. Changes to the connections reach the store only through
// `save` and `addConnection`, which archive the whole list again and ask for the database's delayed save.
// Main thread only.
class CapturePresetSources {
public:
    using List = std::vector<std::shared_ptr<CapturePresetSources>>;

    // The live output and codec of the recording ("Same as input"), and no live video ("Disabled").
    static constexpr const char* sameAsInput = "[SAME]";
    static constexpr const char* disabledOutput = "-1";

    CapturePreset record;
    std::vector<std::shared_ptr<CameraConnection>> cameraConnections;

    // A new preset in the store, not saved yet; nothing when the store refuses it.
    static std::shared_ptr<CapturePresetSources> create(const QString& name);
    // Every stored preset; a preset whose archive cannot be read comes without sources, a failed fetch gives none.
    static List all();

    // Renames the preset and stores it; false (the name unchanged) when it could not be stored. A call for
    // another preset's UUID is ignored and gives false.
    bool save(const QUuid& uuid, const QString& name);
    void addConnection(std::shared_ptr<CameraConnection> connection);
    // Whether a source of the preset has this unique ID.
    bool holds(const QString& uniqueID) const;
    // Archives the connections into the record, stores the record with its options and asks for the delayed
    // save. When the connections cannot be archived nothing is stored and the answer is false.
    bool store();

    // The stored live output and codec; an empty value reads as "[SAME]".
    QString remoteLiveOutput() const;
    QString remoteLiveCodec() const;

    // The keyed archive of a list of connections; empty data when it cannot be made.
    static QByteArray archiveConnections(const std::vector<std::shared_ptr<CameraConnection>>& connections);
    // None for data that is not such an archive (damaged, or holding anything but connections).
    static std::optional<std::vector<std::shared_ptr<CameraConnection>>> unarchiveConnections(const QByteArray& data);
    // The classes a connection archive may name: both connection kinds (and their legacy names) and the values
    // they hold.
    static KeyedUnarchiver::ClassNames archivedClasses();
};

// Default presets ahead of the others, each group by name in the user's locale; ties keep their order.
void sortCapturePresets(CapturePresetSources::List& presets);
