#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"
#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KeyedUnarchiver;

// The playing-field colours of one angle video: for some times of the file (seconds from its start), the colours
// of the field seen then. Filled by the detection in the background or picked by the analyst, and kept in
// "fieldColors/<video name>.fieldColor" beside the package's videos as a keyed archive
// ("Quorlane.AngleVideoFieldColor": "customColors", "items" number → array of colours, "colorDetectionVersion").
//
// No lock: a detection hands over a new record whole; the analyst's edits happen on the main thread.
class AngleVideoFieldColor final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.AngleVideoFieldColor";
    // What the current detection writes into `colorDetectionVersion`.
    static constexpr int currentDetectionVersion = 1;

    using Items = std::map<double, std::vector<QColor>>;

    Items items;
    // The analyst saved colours of their own: never detected again.
    bool customColors = false;
    // 0: never detected (also every stored record without the key).
    int colorDetectionVersion = 0;

    // The colours of the key nearest to `time`; with one entry that entry whatever the time; nothing when empty.
    std::optional<std::vector<QColor>> colorsAt(double time) const;
    // The entry at `index` of the keys in ascending order, or nothing.
    std::optional<std::pair<double, std::vector<QColor>>> colors(int index) const;
    // Appends to the entry whose key is exactly `time`, else makes one.
    void add(const std::vector<QColor>& colors, double time);
    // After a detection: with at least 5 entries, the hues that come back in neighbouring samples are kept and,
    // when more than 3 of them differ, every colour of another hue is dropped.
    void matchHues();
    // The entries for the piece from `from` to `to` of the file, keys moved by −from: those between the keys
    // nearest to both ends. One entry, or both ends nearest the same key, gives that entry at key 0; nothing for
    // a record without entries.
    std::shared_ptr<AngleVideoFieldColor> subrange(double from, double to) const;

    // Reads the record of a file; nothing (with the reason logged) when it cannot be read or decoded.
    static std::shared_ptr<AngleVideoFieldColor> load(const QString& path);
    // The keyed archive in binary form.
    Expected<QByteArray, Error> archivedData() const;
    // Writes the archive atomically.
    Expected<bool, Error> save(const QString& path) const;

    // Makes the class readable from keyed archives. Safe to call repeatedly, from any thread.
    static void registerKeyedClass();
    static std::shared_ptr<AngleVideoFieldColor> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    // The key nearest to `time` (of a record with entries): the smaller of two equally near keys, except that
    // the largest key wins when it is one of them.
    double nearestKey(double time) const;
};
