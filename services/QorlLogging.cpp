#include "services/QorlLogging.h"

#include "services/CoreDataController.h"

#include <QVariant>

#include <algorithm>

std::optional<QorlLogging> QorlLogging::insert(const QDateTime& date, const QString& type, const QString& message)
{
    auto controller = CoreDataController::shared();
    QorlLogging entry { 0, date, type, message };
    if (!controller->insert(entry))
        return std::nullopt;
    controller->save();
    return entry;
}

void QorlLogging::insertInBackground(const QDateTime& date, const QString& type, const QString& message)
{
    CoreDataController::performInBackgroundOnShared(
        [entry = QorlLogging { 0, date, type, message }](CoreDataController& store) mutable {
            if (store.insert(entry))
                store.save();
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
