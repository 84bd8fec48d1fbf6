/*
 * Rewrites stored report dictionaries in two passes over each item's "vpBlocks". First
 * migrateBlock copies the blocks into a new list, converts the "SingleResult" ones and notes in a
 * hash which Combine block now stands before which block. Then redirectOutputs uses that hash to
 * repoint the blocks that fed them. The second pass has to wait for the first, because a feeding
 * block may stand earlier in the list than the block it feeds.
 */
#include "reports/MigrateReport.h"

#include "services/VersionNumber.h"

#include <QHash>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <array>

namespace {

// One row of the table below. The start is a position in the sorted results: "Second last" sorts
// by start time descending and begins at 2. The flag says whether several inputs are to be joined
// by a Combine block first.
struct SingleResultKind {
    const char* name;
    const char* sortType;
    double start;
    bool combinesInputs;
};

// What each old kind keeps, as the Limit block's order and start (the limit is always 1).
constexpr std::array<SingleResultKind, 8> singleResultKinds { {
    { "First", "Start time (asc)", 1, true },
    { "Second", "Start time (asc)", 2, true },
    { "Last", "Start time (desc)", 1, true },
    { "Second last", "Start time (desc)", 2, true },
    { "Shortest", "Duration (asc)", 1, true },
    { "Longest", "Duration (desc)", 1, true },
    { "Most", "Count (desc)", 1, false },
    { "Least", "Count (asc)", 1, false },
} };

// Matches the name exactly, case included. The pointer leads into the constant table, so it stays
// valid; null means an unknown kind.
const SingleResultKind* kindNamed(const QString& name)
{
    const auto found = std::find_if(singleResultKinds.begin(), singleResultKinds.end(),
        [&name](const SingleResultKind& kind) { return name == QLatin1String(kind.name); });
    return found == singleResultKinds.end() ? nullptr : &*found;
}

// An empty array passes, so a caller that needs entries checks the size itself.
bool isListOfTexts(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& entry) { return entry.isString(); });
}

bool isListOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& entry) { return entry.isObject(); });
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Moves a coordinate 25 towards the origin without going below zero: 100 gives 75, while 25 and 10
// both give 0.
double placedBefore(double coordinate)
{
    return coordinate > 25 ? coordinate - 25 : 0;
}

// Rewrites one "SingleResult" block, appending it (and its Combine block) to `blocks`.
void migrateBlock(QJsonObject block, QJsonArray& blocks, QHash<QString, QString>& combines)
{
    // Set before any check, so a block without a "params" object still becomes a Limit block and
    // keeps its other fields as they are.
    block.insert(QStringLiteral("type"), QStringLiteral("Limit"));
    const QJsonValue params = block.value(QLatin1String("params"));
    if (!params.isObject()) {
        blocks.append(block);
        return;
    }
    const QJsonValue stored = params.toObject().value(QLatin1String("singleResult"));
    // A missing or non-text choice counts as "First". A text that the table lacks gives a null
    // kind; the block then ends with empty params.
    const SingleResultKind* kind = kindNamed(stored.isString() ? stored.toString() : QStringLiteral("First"));
    QJsonObject limit;
    if (kind) {
        limit.insert(QStringLiteral("limitSortType"), QString::fromLatin1(kind->sortType));
        limit.insert(QStringLiteral("startValue"), kind->start);
        limit.insert(QStringLiteral("limitValue"), 1.0);
    }
    const QJsonValue inputs = block.value(QLatin1String("inputs"));
    const QJsonValue uuid = block.value(QLatin1String("uuid"));
    const QJsonValue x = block.value(QLatin1String("x"));
    const QJsonValue y = block.value(QLatin1String("y"));
    // A single input needs no joining, and "Most" and "Least" keep their inputs as they are. The
    // uuid and the position are required because the new block is linked and placed by them.
    if (kind && kind->combinesInputs && isListOfTexts(inputs) && inputs.toArray().size() >= 2 && uuid.isString()
        && x.isDouble() && y.isDouble()) {
        const QString combineUuid = newUuid();
        // Say block L has the inputs A and B. The new block C takes A and B and outputs to L, and
        // L is left with C as its one input. C is appended ahead of L.
        blocks.append(QJsonObject {
            { QStringLiteral("uuid"), combineUuid },
            { QStringLiteral("type"), QStringLiteral("Combine") },
            { QStringLiteral("inputs"), inputs },
            { QStringLiteral("outputs"), QJsonArray { uuid } },
            { QStringLiteral("width"), 150.0 },
            { QStringLiteral("height"), 100.0 },
            { QStringLiteral("x"), placedBefore(x.toDouble()) },
            { QStringLiteral("y"), placedBefore(y.toDouble()) },
        });
        block.insert(QStringLiteral("inputs"), QJsonArray { combineUuid });
        // Keyed by the rewritten block's uuid, the name under which the feeding blocks still list
        // it in their outputs.
        combines.insert(uuid.toString(), combineUuid);
    }
    block.insert(QStringLiteral("params"), limit);
    blocks.append(block);
}

// The blocks that fed a rewritten block now feed its Combine block; the Combine block keeps its own output.
void redirectOutputs(QJsonArray& blocks, const QHash<QString, QString>& combines)
{
    for (auto entry = blocks.begin(); entry != blocks.end(); ++entry) {
        QJsonObject block = entry->toObject();
        const QJsonValue outputs = block.value(QLatin1String("outputs"));
        const QJsonValue uuid = block.value(QLatin1String("uuid"));
        if (!isListOfTexts(outputs) || !uuid.isString())
            continue;
        QJsonArray redirected;
        for (const QJsonValue output : outputs.toArray()) {
            const auto combine = combines.constFind(output.toString());
            // With C placed before L, an output L of block A becomes C. C itself also outputs to
            // L, and the second test leaves that alone; without it C would feed itself.
            const bool toCombine = combine != combines.constEnd() && *combine != uuid.toString();
            redirected.append(toCombine ? QJsonValue(*combine) : output);
        }
        block.insert(QStringLiteral("outputs"), redirected);
        *entry = block;
    }
}

} // namespace

namespace Migrate {

std::optional<QJsonObject> Report::migrateDictionary(const QString& version, const QJsonObject& report)
{
    // An empty optional tells the caller that the version needs no migration, which differs from
    // getting the report back unchanged further down.
    if (!(VersionNumber::fromText(version) < VersionNumber::fromText(QStringLiteral("2.4.0"))))
        return std::nullopt;
    const QJsonValue storedItems = report.value(QLatin1String("items"));
    if (!storedItems.isObject())
        return report;
    QJsonObject items = storedItems.toObject();
    // One item that is not an object leaves the whole report as it was, so no report is rewritten
    // in part.
    if (!std::all_of(items.begin(), items.end(), [](const QJsonValue& item) { return item.isObject(); }))
        return report;

    for (auto entry = items.begin(); entry != items.end(); ++entry) {
        QJsonObject item = entry->toObject();
        const QJsonValue storedBlocks = item.value(QLatin1String("vpBlocks"));
        if (item.isEmpty() || !isListOfObjects(storedBlocks))
            continue;
        QJsonArray blocks;
        // Made anew for each item, so a link is never redirected to a Combine block of another
        // item.
        QHash<QString, QString> combines;
        // Blocks go into a separate list because one stored block can turn into two. The order of
        // the others is kept.
        for (const QJsonValue stored : storedBlocks.toArray()) {
            const QJsonObject block = stored.toObject();
            if (block.value(QLatin1String("type")) == QLatin1String("SingleResult"))
                migrateBlock(block, blocks, combines);
            else
                blocks.append(block);
        }
        redirectOutputs(blocks, combines);
        item.insert(QStringLiteral("vpBlocks"), blocks);
        *entry = item;
    }
    // Only "items" is replaced; the other entries are carried over, and no version is written
    // here.
    QJsonObject migrated = report;
    migrated.insert(QStringLiteral("items"), items);
    return migrated;
}

} // namespace Migrate
