#pragma once

#include "platform/KeyedCoding.h"
#include "services/AngleLayoutPreset.h"

#include <QByteArray>

#include <memory>
#include <vector>

class AngleLayout;
class Angles;
class KeyedUnarchiver;

// The keyed-archive forms in which a stand-alone playlist package carries copies of the user's angle-layout presets
// ("storedAngleLayouts" of its settings): "Quorlane.StoredAngleLayoutPreset" with "positionPresets", "uuid",
// "title" and "color", each position "Quorlane.StoredAnglePositionPreset" with "x", "y", "rect", "audio", "scale",
// "zIndex" and "angle".
class StoredAnglePositionPreset final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.StoredAnglePositionPreset";

    explicit StoredAnglePositionPreset(AnglePositionPreset position)
        : position(std::move(position))
    {
    }
    static std::shared_ptr<StoredAnglePositionPreset> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    AnglePositionPreset position;
};

class StoredAngleLayoutPreset final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.StoredAngleLayoutPreset";

    // A copy of the user's preset; a preset whose identifier is no UUID gets a new one.
    explicit StoredAngleLayoutPreset(AngleLayoutPreset preset);
    static std::shared_ptr<StoredAngleLayoutPreset> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    AngleLayoutPreset preset;

    // Makes both classes readable from keyed archives. Safe to call repeatedly, from any thread.
    static void registerKeyedClasses();
    // The archive of the list (its root an array of presets); empty bytes when it cannot be made.
    static QByteArray archive(const std::vector<AngleLayoutPreset>& presets);
    // The presets of an archive made by `archive`; nothing when the bytes are no such archive. Only the two preset
    // classes and the values they hold are read: the package is outside input.
    static std::optional<std::vector<AngleLayoutPreset>> unarchive(const QByteArray& data);

    // Copies a carried preset into the user's angle-layout presets and asks for a save: the stored preset, or
    // nothing when one of the same identifier exists (in either case of its text; the analyst is told so) or the
    // store refuses it.
    static std::optional<AngleLayoutPreset> importAngleLayoutPreset(const AngleLayoutPreset& carried);
};

// The stored presets that `angles` does not list yet (by identifier) and has enough angles for, as layouts titled
// "<title> (not imported)", without colour; each identifier once, in stored order.
std::vector<std::shared_ptr<AngleLayout>> notImportedAngleLayouts(
    const std::vector<AngleLayoutPreset>& stored, const Angles& angles);
