#include "timeline/Timeline.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/ColorExtensions.h"
#include "services/StringExtensions.h"
#include "timeline/Row.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/TimelineSubscription.h"

#include <algorithm>

namespace {

// Undo registrations go nowhere without a document.
UndoManager* undoManagerOf(const ProjectDocument* document)
{
    return document ? document->undoManager() : nullptr;
}

bool isUndoing(const UndoManager* undoManager)
{
    return undoManager && undoManager->isUndoing();
}

template <typename List, typename Predicate> auto firstIndex(const List& list, Predicate predicate)
{
    const auto found = std::find_if(list.begin(), list.end(), predicate);
    return found == list.end() ? std::optional<std::size_t>() : std::optional<std::size_t>(found - list.begin());
}

} // namespace

std::shared_ptr<Timeline> Timeline::create(ProjectDocument* document)
{
    std::shared_ptr<Timeline> timeline(new Timeline(document));
    timeline->m_searchReplace = std::make_unique<TimelineSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(timeline));
    return timeline;
}

Timeline::Timeline(ProjectDocument* document)
    : m_uuid(QUuid::createUuid())
    , m_document(document)
{
}

Timeline::~Timeline()
{
    if (auto* undoManager = undoManagerOf(document()))
        undoManager->removeAllActionsWithTarget(this);
}

ProjectDocument* Timeline::document() const
{
    return m_document.data();
}

void Timeline::setChanged(bool changed)
{
    m_changed = changed;
    if (!changed)
        return;
    runOnMain([document = m_document] {
        if (document)
            document->updateChangeCount(Document::ChangeType::changeDone);
    });
}

// ---------------------------------------------------------------- rows

std::shared_ptr<Row> Timeline::rowNamed(const QString& name) const
{
    const auto index = firstIndex(m_rows, [&](const auto& row) { return row->name() == name; });
    return index ? m_rows[*index] : nullptr;
}

std::shared_ptr<Row> Timeline::eventRow(const QString& name) const
{
    const auto index = firstIndex(m_eventRows, [&](const auto& row) { return row->name() == name; });
    return index ? m_eventRows[*index] : nullptr;
}

void Timeline::notifySubscriptions(const Row& row) const
{
    const SubscriptionList subscriptions = m_subscriptions; // a delegate may recount and replace the list
    for (const auto& subscription : subscriptions) {
        if (subscription && subscription->observeRow() == row.name())
            subscription->notify(row);
    }
}

void Timeline::tellSubscriptions(const QString& rowName, long long count) const
{
    const SubscriptionList subscriptions = m_subscriptions;
    for (const auto& subscription : subscriptions) {
        if (subscription && subscription->observeRow() == rowName)
            subscription->tell(count);
    }
}

std::shared_ptr<Row> Timeline::addRow(const QString& name, const QColor& color, bool applySorting)
{
    if (name.isEmpty())
        return nullptr;
    const QString cleaned = removingLineBreaksAndTabs(name);
    UndoManager* undoManager = undoManagerOf(document());
    const bool undoing = isUndoing(undoManager);
    const bool exists = rowNamed(cleaned) != nullptr;

    // A call for a name in use changes nothing and records nothing: its undo would remove the existing row.
    if (undoManager && (undoing || !exists)) {
        undoManager->registerUndo(this, [weak = weak_from_this(), cleaned, color] {
            if (auto timeline = weak.lock())
                timeline->addRow(cleaned, color, true);
        });
        undoManager->setActionName(localized("add row", "Add row"));
    }

    if (undoing) {
        if (const auto index = firstIndex(m_rows, [&](const auto& row) { return row->name() == cleaned; }))
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*index));
        return nullptr;
    }
    if (!exists) {
        auto row = Row::create(cleaned, color);
        row->setTimeline(weak_from_this());
        m_rows.push_back(std::move(row));
    }
    if (applySorting) {
        if (auto* owner = document())
            owner->applySorting();
    }
    return rowNamed(cleaned);
}

void Timeline::removeRow(const QString& name, std::shared_ptr<Row> row, std::size_t index, bool notFound)
{
    const auto foundIndex = firstIndex(m_rows, [&](const auto& each) { return each->name() == name; });
    std::shared_ptr<Row> remembered = foundIndex ? m_rows[*foundIndex] : nullptr;
    const std::size_t rememberedIndex = foundIndex.value_or(0);
    const bool rememberedNotFound = !foundIndex;

    UndoManager* undoManager = undoManagerOf(document());
    if (undoManager) {
        undoManager->registerUndo(
            this, [weak = weak_from_this(), name, remembered, rememberedIndex, rememberedNotFound] {
                if (auto timeline = weak.lock())
                    timeline->removeRow(name, remembered, rememberedIndex, rememberedNotFound);
            });
        undoManager->setActionName(localized("remove row", "Remove row"));
    }

    if (isUndoing(undoManager)) {
        if (!row || notFound)
            return;
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())), row);
        tellSubscriptions(row->name(), static_cast<long long>(row->highlights().size()));
        return;
    }
    if (foundIndex) {
        if (auto* owner = document())
            owner->remoteDispatch()->rowDeleted(name);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*foundIndex));
    }
    tellSubscriptions(name, 0);
}

void Timeline::removeRowObject(const std::shared_ptr<Row>& row)
{
    const auto index = firstIndex(m_rows, [&](const auto& each) { return each == row; });
    if (!index)
        return;
    if (auto* undoManager = undoManagerOf(document())) {
        undoManager->registerUndo(this, [weak = weak_from_this(), row, at = *index] {
            if (auto timeline = weak.lock())
                timeline->reinsertRowObject(row, at);
        });
    }
    if (auto* owner = document())
        owner->remoteDispatch()->rowDeleted(row->name());
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*index));
    tellSubscriptions(row->name(), 0);
}

void Timeline::reinsertRowObject(const std::shared_ptr<Row>& row, std::size_t index)
{
    if (auto* undoManager = undoManagerOf(document())) {
        undoManager->registerUndo(this, [weak = weak_from_this(), row] {
            if (auto timeline = weak.lock())
                timeline->removeRowObject(row);
        });
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())), row);
    tellSubscriptions(row->name(), static_cast<long long>(row->highlights().size()));
}

void Timeline::removeEmptyRows()
{
    UndoManager* undoManager = undoManagerOf(document());
    if (undoManager)
        undoManager->beginUndoGrouping();
    // By object, not by name: a non-empty row that shares an empty row's name stays.
    const RowList rowsAtStart = m_rows;
    for (const auto& row : rowsAtStart) {
        if (row->highlights().empty())
            removeRowObject(row);
    }
    if (undoManager) {
        undoManager->setActionName(localized("remove empty rows", "Remove empty rows"));
        undoManager->endUndoGrouping();
    }
    buildEventRows();
}

void Timeline::renameRow(const QString& oldName, const QString& newName)
{
    const auto row = rowNamed(oldName);
    // Nothing to rename records nothing: undoing it would rename another row.
    if (!row)
        return;
    if (auto* undoManager = undoManagerOf(document())) {
        undoManager->registerUndo(this, [weak = weak_from_this(), oldName, newName] {
            if (auto timeline = weak.lock())
                timeline->renameRow(newName, oldName);
        });
        undoManager->setActionName(localized("rename row", "Rename row"));
    }
    row->setName(newName);
    if (auto* owner = document()) {
        std::weak_ptr<RemoteDispatch> dispatch = owner->remoteDispatch();
        owner->remoteDispatch()->dispatchAsync([dispatch, oldName, newName, color = row->color()] {
            if (auto remote = dispatch.lock())
                remote->rowEdited(oldName, newName, color);
        });
    }
    tellSubscriptions(oldName, 0);
    tellSubscriptions(newName, static_cast<long long>(row->highlights().size()));
}

void Timeline::sortRows(const QString& key, bool ascending)
{
    UndoManager* undoManager = undoManagerOf(document());
    if (undoManager) {
        undoManager->registerUndo(this, [weak = weak_from_this(), order = m_rows, key, ascending] {
            if (auto timeline = weak.lock()) {
                timeline->m_rows = order;
                timeline->sortRows(key, ascending);
            }
        });
        undoManager->setActionName(localized("sorting rows", "sorting rows"));
    }
    if (isUndoing(undoManager))
        return;

    RowList sorted = m_rows;
    if (key == QLatin1String("name")) {
        std::stable_sort(sorted.begin(), sorted.end(), [ascending](const auto& a, const auto& b) {
            const int order = localizedStandardCompare(a->name(), b->name());
            return ascending ? order < 0 : order > 0;
        });
    } else if (key == QLatin1String("colour")) {
        std::stable_sort(sorted.begin(), sorted.end(), [ascending](const auto& a, const auto& b) {
            if (a->color() == b->color())
                return localizedStandardCompare(a->name(), b->name()) < 0;
            const auto order = compareColors(a->color(), b->color());
            return ascending ? order < 0 : order > 0;
        });
    }
    m_rows = std::move(sorted);
}
