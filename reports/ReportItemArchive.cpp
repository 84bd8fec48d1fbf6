/*
 * Turns report items into keyed archives and back, singly or as the list that the pasteboard
 * carries. An item is wrapped in a ReportItemArchive, which encodes the item's dictionary under
 * the class name of its kind; reading runs the decoder registered for that name, which builds a
 * new item through ReportItemReader. Archiving and reading an item both register the decoders
 * first, so callers need no setup. Input that cannot be read gives null or an empty list.
 */
#include "reports/ReportItemArchive.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PasteboardType.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemReader.h"

#include <QJsonObject>
#include <QMimeData>

#include <algorithm>
#include <array>

namespace {

// The position of a name is the numeric value of its ReportItemType: registration casts the index
// to a kind, and keyedClassName casts the kind back to an index. The enum and this table must keep
// the same order, or an archive would carry the class of another kind.
constexpr std::array<const char*, 4> reportItemClassNames = { "Quorlane.ReportItemLabel", "Quorlane.ReportItemChart",
    "Quorlane.ReportItemImage", "Quorlane.ReportItemVariableSelector" };

} // namespace

// The item must not be null, since keyedClassName and encodeWithCoder dereference it.
ReportItemArchive::ReportItemArchive(std::shared_ptr<ReportItem> item)
    : m_item(std::move(item))
{
}

void ReportItemArchive::registerKeyedClasses()
{
    auto& registry = KeyedClassRegistry::shared();
    for (std::size_t index = 0; index < reportItemClassNames.size(); ++index) {
        const QString className = QString::fromLatin1(reportItemClassNames[index]);
        // Registration runs again with each item archived or read, so names already known are
        // passed over.
        if (registry.isRegistered(className))
            continue;
        const auto kind = static_cast<ReportItemType>(index);
        registry.registerClass(className, [kind](KeyedUnarchiver& coder) -> std::shared_ptr<KeyedCoding> {
            const QVariant json = coder.decodeObject(QStringLiteral("json"));
            if (json.typeId() != QMetaType::QVariantMap)
                return nullptr;
            auto item = ReportItemReader::read(QJsonObject::fromVariantMap(json.toMap()), kind);
            if (!item)
                return nullptr;
            return std::make_shared<ReportItemArchive>(std::move(item));
        });
    }
}

QString ReportItemArchive::keyedClassName() const
{
    return QString::fromLatin1(reportItemClassNames.at(static_cast<std::size_t>(m_item->type())));
}

void ReportItemArchive::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("json"), m_item->dictionary().toVariantMap());
}

QByteArray ReportItemArchive::archivedData(const std::shared_ptr<ReportItem>& item)
{
    registerKeyedClasses();
    const auto data = KeyedArchiver::archivedData(std::make_shared<ReportItemArchive>(item));
    return data ? *data : QByteArray();
}

std::shared_ptr<ReportItem> ReportItemArchive::item(const QByteArray& data)
{
    registerKeyedClasses();
    KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::jsonClasses();
    for (const char* name : reportItemClassNames)
        allowed.insert(QString::fromLatin1(name));
    const auto archive = KeyedUnarchiver::unarchivedObjectOfClass<ReportItemArchive>(data, allowed);
    return archive ? (*archive)->item() : nullptr;
}

void ReportItemArchive::write(QMimeData& mime, const std::vector<std::shared_ptr<ReportItem>>& items)
{
    QVariantList archives;
    for (const auto& item : items) {
        const QByteArray data = archivedData(item);
        if (!data.isEmpty())
            archives.append(data);
    }
    // With no archive the mime data stays untouched, so hasItem answers as it did before.
    if (archives.isEmpty())
        return;
    if (const auto list = KeyedArchiver::archivedData(QVariant(archives)))
        mime.setData(QString::fromLatin1(PasteboardType::reportItem), *list);
}

bool ReportItemArchive::hasItem(const QMimeData& mime)
{
    return mime.hasFormat(QString::fromLatin1(PasteboardType::reportItem));
}

std::vector<std::shared_ptr<ReportItem>> ReportItemArchive::items(const QByteArray& data)
{
    std::vector<std::shared_ptr<ReportItem>> items;
    // The list admits only data entries: each is read on its own, so one damaged archive costs only its item.
    KeyedUnarchiver::ClassNames listClasses { QStringLiteral("NSArray"), QStringLiteral("NSData") };
    const auto list = KeyedUnarchiver::unarchivedObject(data, listClasses);
    // A lone item archive is of neither class admitted above, so it ends here and is read as one
    // item; if that fails too, the returned list is empty.
    if (!list || list->typeId() != QMetaType::QVariantList) {
        if (auto single = item(data))
            items.push_back(std::move(single));
        return items;
    }
    const QVariantList entries = list->toList();
    // The cap counts entries, not items read: of 10,005 entries the last five are not looked at,
    // even when earlier ones were skipped.
    for (qsizetype index = 0; index < std::min(entries.size(), maximumPastedItems); ++index) {
        const QVariant& entry = entries[index];
        if (entry.typeId() != QMetaType::QByteArray)
            continue;
        if (auto pasted = item(entry.toByteArray()))
            items.push_back(std::move(pasted));
    }
    return items;
}

std::vector<std::shared_ptr<ReportItem>> ReportItemArchive::items(const QMimeData& mime)
{
    if (!hasItem(mime))
        return {};
    return items(mime.data(QString::fromLatin1(PasteboardType::reportItem)));
}
