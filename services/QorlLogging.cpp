#include "services/QorlLogging.h"

#include "services/CoreDataController.h"

#include <QVariant>

#include <algorithm>

namespace {

QString storedMessage(const QString& message)
{
    return message.size() > QorlLogging::maximumMessageLength
        ? message.left(QorlLogging::maximumMessageLength) + QChar(0x2026)
        : message;
}

// Rows only grow: every so often, those older than the newest maximumEntries go.
void insertBounded(CoreDataController& store, QorlLogging& entry)
{
    if (!store.insert(entry))
        return;
    if (entry.id % QorlLogging::trimInterval == 0 && entry.id > QorlLogging::maximumEntries)
        store.batchDelete<QorlLogging>(QStringLiteral("id"), CoreDataController::Comparison::lessThan,
            entry.id - QorlLogging::maximumEntries + 1);
    store.save();
}

} // namespace

std::optional<QorlLogging> QorlLogging::insert(const QDateTime& date, const QString& type, const QString& message)
{
    auto controller = CoreDataController::shared();
    QorlLogging entry { 0, date, type, storedMessage(message) };
    insertBounded(*controller, entry);
    if (entry.id == 0)
        return std::nullopt;
    return entry;
}

void QorlLogging::insertInBackground(const QDateTime& date, const QString& type, const QString& message)
{
    CoreDataController::performInBackgroundOnShared(
        [entry = QorlLogging { 0, date, type, storedMessage(message) }](CoreDataController& store) mutable {
            insertBounded(store, entry);
        });
}

std::vector<QorlLogging> QorlLogging::fetch(const QString& type)
{
    auto entries = CoreDataController::shared()->fetch<QorlLogging>(QStringLiteral("type"), type);
    if (!entries)
        return {};
    // Store order is insertion order; entries of the same date keep it.
    std::stable_sort(
        entries->begin(), entries->end(), [](const QorlLogging& a, const QorlLogging& b) { return a.date > b.date; });
    return std::move(*entries);
}

void QorlLogging::purge(const QDateTime& before)
{
    // At start, before the database is open, the purge waits for it, ahead of this run's first lines.
    CoreDataController::performOnShared([before](CoreDataController& store) {
        if (store.batchDelete<QorlLogging>(QStringLiteral("date"), CoreDataController::Comparison::lessThan, before))
            store.save();
    });
}
