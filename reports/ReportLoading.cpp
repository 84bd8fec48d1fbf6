// The stored form of a report: its dictionary, its JSON text and the load that rebuilds it.
#include "reports/Report.h"

#include "platform/Dispatch.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "reports/MigrateReport.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemReader.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportSearchReplace.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "services/VersionNumber.h"

#include <QJsonDocument>

#include <algorithm>

// Items are keyed by their position as text, since a JSON object keeps no insertion order: its
// keys sort as text, "10" before "2". The position therefore lives in the key alone, and rebuild
// sorts by number to get it back.
QJsonObject Report::dictionary()
{
    QJsonObject items;
    const auto& list = reportItems();
    for (std::size_t index = 0; index < list.size(); ++index)
        items.insert(QString::number(index), list[index]->dictionary());
    return QJsonObject {
        { QStringLiteral("items"), items },
        { QStringLiteral("version"), fileVersionHeader() },
    };
}

Expected<QByteArray> Report::data()
{
    // The dictionary is built inside the report's lock so that it shows one state of the items;
    // turning it into text needs only that copy and happens outside.
    const QJsonObject stored = m_readWriteLock.write([this] { return dictionary(); });
    if (stored.isEmpty())
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    return QJsonDocument(stored).toJson(QJsonDocument::Compact);
}

QString Report::newerVersionMessage()
{
    return localized("This report was build in a newer version of Qorl. Please update your Qorl to make sure that the "
                     "report will work as expected. Do you want to open it anyway?",
        "load report");
}

// Returns false when the user declines a newer report or the migration fails; in both cases
// rebuild has not run and the present items stay. A dictionary without an items object returns
// true and likewise leaves the items as they are. Must be called on the main thread.
bool Report::load(const QJsonObject& stored)
{
    assertMainThread("Report::load");
    m_itemsLeftOut = 0;
    const QJsonValue items = stored.value(QLatin1String("items"));
    if (!items.isObject())
        return true;
    // Asked before the lock is taken: a question held under the lock would keep every writer waiting on it.
    const QJsonValue version = stored.value(QLatin1String("version"));
    // The conditions run left to right, so the question appears only for a report whose version is
    // present and newer.
    if (version.isObject() && isWrittenByNewerVersion(version.toObject()) && !Functions::confirm(newerVersionMessage()))
        return false;
    QJsonObject loaded = items.toObject();
    // Every report of this product goes through the migration, which knows which versions need it: ours are
    // numbered below the stored forms it converts.
    const QJsonObject application = version.toObject().value(QLatin1String("application")).toObject();
    const QJsonValue recorded = application.value(QLatin1String("version"));
    if (recorded.isString() && application.value(QLatin1String("name")) == QLatin1String("Quorlane")) {
        // No result means that nothing was converted and the stored items are used. A result that
        // is empty or lacks an items object counts as a failed conversion and ends the load.
        if (const auto migrated = Migrate::Report::migrateDictionary(recorded.toString(), stored)) {
            const QJsonValue migratedItems = migrated->value(QLatin1String("items"));
            if (migrated->isEmpty() || !migratedItems.isObject()) {
                Functions::runModalAlert(localized("Unable to convert the report!",
                                             "issue converting the report from an old version to newer version"),
                    { localized("Ok", "default ok button") }, AlertStyle::critical);
                return false;
            }
            loaded = migratedItems.toObject();
        }
    }
    // Only the rebuild runs under the write lock; the change is announced after the lock is
    // released.
    m_readWriteLock.write([this, object = std::move(loaded)] { rebuild(object); });
    changed(ReportChange::Subject::items, true);
    return true;
}

void Report::rebuild(const QJsonObject& items)
{
    m_isImporting = true;
    UndoManager* undo = undoManager();
    // Recorded actions are dropped only when registration was on at the start. Registration is
    // then disabled in either case, and the single enable at the end balances it, leaving the
    // state the caller had.
    if (undo) {
        if (undo->isUndoRegistrationEnabled())
            undo->removeAllActions();
        undo->disableUndoRegistration();
    }
    tearDown();

    // Ascending by the keys' numbers ("10" after "9"); a key that is no number counts 0. Ties keep the text order.
    struct Entry {
        qint64 order;
        QString key;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(items.size()));
    for (auto it = items.begin(); it != items.end(); ++it)
        entries.push_back({ readInteger(it.key()).value_or(0), it.key() });
    // Without the numeric sort, twelve items would come back as 0, 1, 10, 11, 2 and so on. The
    // sort must be stable because keys without a number all share order 0.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });

    m_itemsLeftOut = 0;
    for (const Entry& entry : entries) {
        const QJsonValue value = items.value(entry.key);
        // An entry that is no object or that the reader rejects is counted and passed over, so one
        // bad item does not stop the rest from loading.
        const auto item = value.isObject() ? ReportItemReader::read(value.toObject()) : nullptr;
        if (!item) {
            ++m_itemsLeftOut;
            continue;
        }
        if (const auto* selector = dynamic_cast<const ReportItemVariableSelector*>(item.get())) {
            if (const auto& name = selector->variableName()) {
                // A multi-project report's shared value comes before the one the selector stored.
                if (m_globalVariables && m_globalVariables->contains(*name)) {
                    setVariable(*name, m_globalVariables->value(*name));
                } else {
                    // An empty stored value is passed on as no value, so the variable is set
                    // without one instead of with an empty text.
                    const QString& value = selector->variableValue();
                    setVariable(*name, value.isEmpty() ? std::nullopt : std::optional<QString>(value));
                }
            }
        }
        // Only the text parameters "name" and "label" are scanned for variables; a selector has no
        // blocks and passes straight through.
        for (const auto& block : item->vpBlocks()) {
            for (const char* key : { "name", "label" }) {
                const QVariant text = block->params().value(QLatin1String(key));
                if (text.typeId() == QMetaType::QString)
                    registerVariables(text.toString());
            }
        }
        appendItem(item);
    }

    if (undo)
        undo->enableUndoRegistration();
    m_isImporting = false;
    m_loaded = true;
    m_searchFilter.reset();
    // Made anew for each load, which also reads the search preferences again. It holds the report
    // weakly, since the report owns it and a strong pointer would keep both alive.
    m_searchReplace = std::make_shared<ReportSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(shared_from_this()));
}
