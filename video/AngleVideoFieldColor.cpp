/*
 * Stores lists of field colours by file time in an ordered map, and answers nearest-time lookups,
 * cuts out time ranges, thins hues and converts the record to and from a keyed archive. Lookups
 * and subrange share nearestKey, which needs a map with entries, so both callers test for an empty
 * one first. Saving archives a copy of the record and writes the bytes; loading registers the
 * class, reads the bytes and unarchives them. encodeWithCoder and decode must use the same key
 * names.
 */
#include "video/AngleVideoFieldColor.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedDictionary.h"
#include "platform/KeyedUnarchiver.h"
#include "services/ColorExtensions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/VariantExtensions.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

double fieldHue(const QColor& color)
{
    return hsbComponents(color).hue;
}

} // namespace

double AngleVideoFieldColor::nearestKey(double time) const
{
    // Precondition: items is not empty, as rbegin() is dereferenced at once. The strict comparison
    // below settles ties: with keys 0, 10 and 20, time 5 gives 0 because 10 is no closer, while
    // time 15 gives 20, the starting candidate. A NaN time fails the comparisons and yields the
    // largest key.
    double candidate = items.rbegin()->first;
    for (const auto& [key, colors] : items)
        if (std::abs(key - time) < std::abs(candidate - time))
            candidate = key;
    return candidate;
}

std::optional<std::vector<QColor>> AngleVideoFieldColor::colorsAt(double time) const
{
    if (items.empty())
        return std::nullopt;
    if (items.size() == 1)
        return items.begin()->second;
    // at() cannot throw here, since nearestKey returns a key taken unchanged from this map.
    return items.at(nearestKey(time));
}

std::optional<std::pair<double, std::vector<QColor>>> AngleVideoFieldColor::colors(int index) const
{
    if (index < 0 || size_t(index) >= items.size())
        return std::nullopt;
    // Map iterators move one step at a time, so the cost grows with the index.
    auto entry = std::next(items.begin(), index);
    return std::make_pair(entry->first, entry->second);
}

void AngleVideoFieldColor::add(const std::vector<QColor>& colors, double time)
{
    // The lookup creates the entry, so adding an empty list at a new time still leaves an entry
    // that counts in size().
    auto& list = items[time];
    list.insert(list.end(), colors.begin(), colors.end());
}

void AngleVideoFieldColor::matchHues()
{
    if (items.size() < 5)
        return;
    // These pointers stay valid because the map is not changed until the final erase.
    std::vector<const std::vector<QColor>*> lists;
    for (const auto& [key, colors] : items)
        lists.push_back(&colors);
    std::vector<double> kept;
    // Slides a window of three neighbouring entries along the times and compares only the first
    // colour of each. Writing i + 2 < size avoids an unsigned subtraction. A window with an empty
    // list is skipped, as front() needs an element.
    for (size_t i = 0; i + 2 < lists.size(); ++i) {
        if (lists[i]->empty() || lists[i + 1]->empty() || lists[i + 2]->empty())
            continue;
        double hues[3] = { fieldHue(lists[i]->front()), fieldHue(lists[i + 1]->front()),
            fieldHue(lists[i + 2]->front()) };
        // After sorting, the middle hue is kept without a test and the outer two only when within
        // 0.05 of it. Hues 0.30, 0.33 and 0.50 keep 0.30 and 0.33 but not 0.50.
        std::sort(std::begin(hues), std::end(hues));
        if (hues[1] - hues[0] <= 0.05)
            kept.push_back(hues[0]);
        kept.push_back(hues[1]);
        if (hues[2] - hues[1] <= 0.05)
            kept.push_back(hues[2]);
    }
    const std::set<double> distinct(kept.begin(), kept.end());
    if (distinct.size() <= 3)
        return;
    // Hues are matched as exact doubles, which works because the same function computes them from
    // the same colours. A list may end up empty, but its key stays in the map.
    for (auto& [key, colors] : items)
        std::erase_if(colors, [&](const QColor& color) { return !distinct.contains(fieldHue(color)); });
}

std::shared_ptr<AngleVideoFieldColor> AngleVideoFieldColor::subrange(double from, double to) const
{
    if (items.empty())
        return nullptr;
    auto piece = std::make_shared<AngleVideoFieldColor>();
    piece->customColors = customColors;
    piece->colorDetectionVersion = colorDetectionVersion;
    if (items.size() == 1) {
        piece->items[0] = items.begin()->second;
        return piece;
    }
    // The ends snap to existing keys, so the range can reach past the requested times. With keys
    // 0, 10, 20 and 30, a piece from 12 to 27 takes 10 to 30 and stores them at -2, 8 and 18. If
    // the ends are given in reverse and snap to different keys, the piece has no entries but is
    // not null.
    const double first = nearestKey(from);
    const double last = nearestKey(to);
    if (first == last) {
        piece->items[0] = items.at(first);
        return piece;
    }
    for (const auto& [key, colors] : items)
        if (first <= key && key <= last)
            piece->items[key - from] = colors;
    return piece;
}

void AngleVideoFieldColor::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<AngleVideoFieldColor>(className);
}

void AngleVideoFieldColor::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("customColors"), customColors);
    // The times go in as numeric dictionary keys, not as text; decode tests for numbers when it
    // reads them back.
    KeyedDictionary dictionary;
    for (const auto& [key, colors] : items) {
        QVariantList list;
        for (const QColor& color : colors)
            list.append(QVariant(color));
        dictionary.entries.emplace_back(QVariant(key), QVariant(list));
    }
    coder.encodeObject(QStringLiteral("items"), QVariant::fromValue(dictionary));
    coder.encode(QStringLiteral("colorDetectionVersion"), qint64(colorDetectionVersion));
}

std::shared_ptr<AngleVideoFieldColor> AngleVideoFieldColor::decode(KeyedUnarchiver& coder)
{
    auto record = std::make_shared<AngleVideoFieldColor>();
    record->customColors = coder.decodeBool(QStringLiteral("customColors"));
    // The version is stored in 64 bits, so a value outside int is pinned to the nearest limit
    // instead of wrapping: 5000000000 becomes 2147483647.
    record->colorDetectionVersion = int(std::clamp<qint64>(
        coder.decodeInt(QStringLiteral("colorDetectionVersion")), std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max()));
    const QVariant stored = coder.decodeObject(QStringLiteral("items"));
    if (stored.metaType() != QMetaType::fromType<KeyedDictionary>())
        return record; // missing, empty or of another kind: no entries
    // Entries are gathered apart and moved into the record only at the end. A wrongly typed key,
    // list or colour therefore gives a record with its flag and version but no entries, not a
    // partial set.
    Items items;
    for (const auto& [storedKey, storedColors] : stored.value<KeyedDictionary>().entries) {
        if (!isNumberValue(storedKey) || storedColors.typeId() != QMetaType::QVariantList)
            return record;
        const double key = storedKey.toDouble();
        // A time that is no number would break every nearest-key search.
        if (!std::isfinite(key)) {
            // Stricter than the type checks around it: the whole record is refused, not just its
            // entries.
            coder.failWithError(QStringLiteral("A field colour time is not finite."));
            return nullptr;
        }
        std::vector<QColor> colors;
        for (const QVariant& color : storedColors.toList()) {
            if (color.typeId() != QMetaType::QColor || !color.value<QColor>().isValid())
                return record;
            colors.push_back(color.value<QColor>());
        }
        // Assignment means that a repeated time keeps the last list read, whereas add would join
        // the lists.
        items[key] = std::move(colors);
    }
    record->items = std::move(items);
    return record;
}

Expected<QByteArray, Error> AngleVideoFieldColor::archivedData() const
{
    // The archiver is handed a shared pointer; the copy lets this work for a record that no shared
    // pointer owns.
    auto self = std::make_shared<AngleVideoFieldColor>(*this);
    auto data = KeyedArchiver::archivedData(self);
    if (!data)
        return Error(data.error().localizedDescription());
    return *data;
}

Expected<bool, Error> AngleVideoFieldColor::save(const QString& path) const
{
    auto data = archivedData();
    if (!data)
        return data.error();
    // write returns an optional error, so a set value means failure.
    if (auto error = PackageFiles::write(path, PackageFiles::packageOfEntry(path), *data))
        return *error;
    return true;
}

std::shared_ptr<AngleVideoFieldColor> AngleVideoFieldColor::load(const QString& path)
{
    // Must come before unarchiving, so that the archived class name can be resolved to this type.
    registerKeyedClass();
    const auto fail = [](const QString& reason) {
        logInternalParts({ QStringLiteral("AngleVideoFieldColor"), QStringLiteral("Issue loading Field Color"), reason },
            QStringLiteral("load(url:)"));
        return nullptr;
    };
    const auto read = PackageFiles::read(path, PackageFiles::packageOfEntry(path), KeyedUnarchiver::maximumArchiveSize);
    if (!read)
        return fail(read.error().message);
    const QByteArray& data = *read;
    // Besides the record itself, these are the kinds of object nested in it: the dictionary of
    // entries, its arrays and their colours.
    const KeyedUnarchiver::ClassNames allowed { QString::fromLatin1(archivedClassName), QStringLiteral("NSDictionary"),
        QStringLiteral("NSArray"), QStringLiteral("NSColor") };
    auto record = KeyedUnarchiver::unarchivedObjectOfClass<AngleVideoFieldColor>(data, allowed);
    if (!record)
        return fail(record.error().localizedDescription());
    return *record;
}
