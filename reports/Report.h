#pragma once

#include "platform/Expected.h"
#include "platform/NotificationCenter.h"
#include "reports/ReportChange.h"
#include "reports/ReportDocument.h"
#include "reports/ReportRowDemand.h"
#include "reports/SetValueForReportItemType.h"
#include "services/Direction.h"
#include "services/ReadWriteLock.h"
#include "timeline/SearchReplaceDelegate.h"

#include <QHash>
#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HighlightVariable;
class ReportItem;
class ReportItemImage;
class ReportItemVariableSelector;
class SerialQueue;
class ReportSearchReplace;
class ReportSourceSnapshot;
class ReportTimeline;
class UndoManager;

// A report: a page of items in stacking order (index 0 at the bottom), its variables, the selection and the hit
// tests, and its data source. Items, variables and the selection change on the main thread only; every change is
// told once to the change observers, and content changes raise changeCounter. A report of a document records the
// document's undo. "timelineChanged" of the data source's own timeline asks the items for their results again.
//
// Loading (Report::load) and the stored form (Report::dictionary, Report::data) are in ReportLoading.cpp; the
// file around them is ReportFile.
class Report : public SearchReplaceDelegate, public std::enable_shared_from_this<Report> {
public:
    using ChangeObserver = std::function<void(const ReportChange&)>;

    // A report of the document (none for the reports panels), with its search object and its timeline observer.
    static std::shared_ptr<Report> create(ReportDocument* document);
    ~Report() override;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ReportDocument* document() const { return m_document.data(); }
    // The document's undo manager, or null without a document.
    UndoManager* undoManager() const;
    const ReadWriteLock& readWriteLock() const { return m_readWriteLock; }

    // The items, bottom first, with their search visibility brought up to date. The filter runs again only when
    // the search, its options, the selection (for only-in-selection) or the report changed since the last read.
    const std::vector<std::shared_ptr<ReportItem>>& reportItems();
    // The items as stored, their visibility left as it is.
    const std::vector<std::shared_ptr<ReportItem>>& storedItems() const { return m_reportItems; }
    // Something the search reads changed without a change told to the observers (a block's parameters put back
    // by an undo): the next read filters again.
    void invalidateSearchFilter()
    {
        m_searchFilter.reset();
        scheduleSearchRefresh();
    }
    // Puts the item on top of the stack and makes this its report.
    void appendItem(const std::shared_ptr<ReportItem>& item);

    const std::vector<std::shared_ptr<HighlightVariable>>& variables() const { return m_variables; }
    // The first variable of the name gets the replacement (none keeps the one it has); a name the report lacks is
    // appended with the replacement.
    void setVariable(const QString& name, const std::optional<QString>& replacementName);
    // Appends, in order, a variable without replacement for every "[name]" of the text the report lacks.
    void registerVariables(const QString& text);
    // Removes the variables at the row indexes (any order; indexes outside the list are skipped), without undo.
    // The observers hear of it once; noteVariablesEdit counts it as an edit.
    void removeVariables(std::vector<int> indexes);
    // A change of the variables made by hand (the variables window): one edit more and "updateReportInspectors".
    void noteVariablesEdit();
    // Takes over the replacements of the list for the variables the report has, sets the selectors of those names
    // to the value, then asks for the results again (unless `askForResults` is false: the caller knows that a
    // change of the data source asks for them right after).
    void applyVariables(const std::vector<std::shared_ptr<HighlightVariable>>& variables, bool askForResults = true);

    // Asks every item the search shows for its result again, all over one snapshot of the data source.
    void generateResults();
    // The rows of the data source those items read (ReportRowDemand::of their graphs).
    ReportRowDemand rowDemand();
    // Where the items' results are computed, one at a time: "com.Quorlane.ReportItem.generateResult".
    SerialQueue& generateResultQueue() const { return *m_generateResultQueue; }
    // An observed block changed: one edit more.
    void noteBlockEdit();
    // An item's frame changed outside the undoable setters (a drag under way): one edit more.
    void noteFrameEdit();
    // An inspector worked a control, or changed an item outside the undoable setters (a rotation drag under way):
    // one edit more.
    void noteInspectorEdit();

    void selectAll();
    void deselectAll();
    std::vector<std::shared_ptr<ReportItem>> selectedItems() const;
    // The items whose frame meets the rectangle, bottom first.
    std::vector<std::shared_ptr<ReportItem>> itemsInRect(const QRectF& rect) const;
    // The topmost item whose outline holds the point; labels and images by their outline rotated about its centre.
    std::shared_ptr<ReportItem> itemAtPoint(const QPointF& point) const;

    const std::shared_ptr<ReportTimeline>& timeline() const { return m_timeline; }
    void setTimeline(std::shared_ptr<ReportTimeline> timeline)
    {
        m_timeline = std::move(timeline);
        m_resultsSource.reset();
    }
    const std::shared_ptr<ReportSearchReplace>& searchReplace() const { return m_searchReplace; }
    void searchReplaceDidChange(SearchReplace& searchReplace) override;

    qint64 changeCounter() const { return m_changeCounter; }
    // Raised with every change told to the change observers, edit or not: what is drawn from the report is kept
    // while it and the item's own result stay the same.
    quint64 changeSerial() const { return m_changeSerial; }
    // A report of a multi-project report keeps a "[variable]" whose value is empty, for each project to fill.
    bool isMultiProjectReport() const { return m_isMultiProjectReport; }
    // A report of a multi-project document gets its search object at its first load, not before.
    void setMultiProjectReport(bool multiProject);
    // The variables (name to value) a multi-project report document shares among its reports; null otherwise.
    const std::shared_ptr<QHash<QString, QString>>& globalVariables() const { return m_globalVariables; }
    void setGlobalVariables(std::shared_ptr<QHash<QString, QString>> variables)
    {
        m_globalVariables = std::move(variables);
    }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isImporting() const { return m_isImporting; }

    // --- undoable edits of the item list and of the frames (ReportEditing.cpp). Each raises changeCounter once
    // and posts "updateReportInspectors"; without a document (or its undo manager) it happens without undo.
    // The general form: the undo puts the list back as it was before the change, the redo runs the change again
    // on that list (so a redo places and selects anew).
    void performUndoable(const QString& actionName, std::function<void(Report&)> change);
    // Selects the item alone and puts it on top, at `position` or at the first free spot of a 150 x 25 grid.
    void addItemWithUndo(
        const QString& actionName, const std::shared_ptr<ReportItem>& item, QPointF position, bool findFreeSpot);
    // Puts the item on top without touching the selection.
    void appendItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item);
    void removeItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item);
    // On top, moved by (10, 10) until no item has its position.
    void pasteItemWithUndo(const QString& actionName, const std::shared_ptr<ReportItem>& item);
    // Every selected item, one step each.
    void removeSelectedItems();
    // An image item without a picture, added as addItemWithUndo adds ("add item"); answers it.
    std::shared_ptr<ReportItemImage> addImageItem(QPointF position, bool findFreeSpot);
    // Every selected item by one point, one "move items" step; nothing at all without a selection.
    void moveSelectedItems(Direction direction);
    // The item whose blocks "Paste VP Blocks" copies; held weakly, so a removed and forgotten item is no source.
    std::shared_ptr<ReportItem> reportItemToCopy() const { return m_reportItemToCopy.lock(); }
    void setReportItemToCopy(const std::shared_ptr<ReportItem>& item) { m_reportItemToCopy = item; }
    // Every selected item but the source gets a copy of the source's blocks, with their uuids and links, in one
    // "Copy VP Blocks" step; then every selected item computes its result again. Nothing without a source.
    void copyVPBlocksToSelectedItems();
    // The stacking order of the selected items ("change stack order"); they stay selected.
    void moveSelectedItemsToTop();
    void moveSelectedItemsToBottom();
    void moveSelectedItemsUp();
    void moveSelectedItemsDown();
    // Where an item with find-free-spot goes among the items: the first 150 x 25 place of the columns x = 10,
    // 170, ... 970, each from y = 10 down to 570 in steps of 35, that meets no frame; (10, 10) when none is free.
    static QPointF freeSpot(const std::vector<std::shared_ptr<ReportItem>>& items);

    // --- the one undoable edit of item properties (ReportItemValueEditing.cpp). The items whose value differs
    // (all of them on an undo or redo replay) get the value, each one's old value is recorded for the undo, and
    // the step is named after the property; undo and redo post "updateReportInspectors". One edit more when
    // anything took part.
    void setItemValue(const std::vector<std::shared_ptr<ReportItem>>& items, const SetValueForReportItemType& kind,
        std::size_t valueType, const std::optional<ReportItemEditValue>& value, bool undoPass = false);
    template <class T>
    void setItemValueOf(const std::vector<std::shared_ptr<ReportItem>>& items, const SetValueForReportItemType& kind,
        const std::optional<T>& value, bool undoPass = false)
    {
        setItemValue(items, kind, reportItemEditValueIndex<T>(),
            value ? std::optional<ReportItemEditValue>(std::in_place, std::in_place_type<T>, *value) : std::nullopt,
            undoPass);
    }
    using Items = std::vector<std::shared_ptr<ReportItem>>;
    using Kind = SetValueForReportItemType;
    void setItemValueResultOrder(const Items& i, const Kind& k, std::optional<ReportItemResultOrder> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueCGFloat(const Items& i, const Kind& k, std::optional<double> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueBool(const Items& i, const Kind& k, std::optional<bool> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueFormatterType(
        const Items& i, const Kind& k, std::optional<ReportValueFormatterType> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueChartType(const Items& i, const Kind& k, std::optional<ReportItemChartType> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueImage(const Items& i, const Kind& k, std::optional<QImage> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueColor(const Items& i, const Kind& k, std::optional<QColor> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueString(const Items& i, const Kind& k, std::optional<QString> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueInt32(const Items& i, const Kind& k, std::optional<qint32> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueAlignment(const Items& i, const Kind& k, std::optional<TextContextAlignment> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueShape(const Items& i, const Kind& k, std::optional<ReportItemShapeType> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    void setItemValueDrawStyle(const Items& i, const Kind& k, std::optional<ReportItemDrawStyle> v, bool u = false)
    {
        setItemValueOf(i, k, v, u);
    }
    // The custom values of a selector as one "change custom values" step (nothing when they are the same).
    void setCustomValues(const std::shared_ptr<ReportItemVariableSelector>& selector, const QStringList& values);
    // The frame setters of the canvas and its commands: the committed frame (oldRect, else the frame) is what the
    // undo returns to.
    void setItemValueRect(const Items& items, const QRectF& rect)
    {
        setItemValueOf<QRectF>(items, ReportItemSetValueForType::rect, rect);
    }
    void setItemValueSize(const Items& items, const QSizeF& size)
    {
        setItemValueOf<QSizeF>(items, ReportItemSetValueForType::size, size);
    }

    // Cuts the links between the report, its items, their blocks and the data source: no items, no search object,
    // the data source emptied, pending results dropped. Variables, changeCounter and the owner stay.
    void tearDown();

    // --- the stored form (ReportLoading.cpp)
    // {"items": {"0": item, ...}, "version": record}, hidden items included.
    QJsonObject dictionary();
    // The compact JSON text of the dictionary, built inside one exclusive block of the lock.
    Expected<QByteArray> data();
    // Rebuilds the report from a stored object. An object without an "items" object changes nothing and answers
    // true. A file of a newer version of this product is asked about first, on the main thread before the lock is
    // taken; No answers false and changes nothing. The items are then read in the numeric order of their keys
    // (a key that is no number counts 0) inside one exclusive block of the lock; entries that are no item are
    // skipped. The document's undo history is empty afterwards. Computes no results.
    bool load(const QJsonObject& dictionary);
    // The entries the last load skipped: no item, or one of a kind or with a value no reader takes.
    int itemsLeftOut() const { return m_itemsLeftOut; }
    // The question asked before a newer report opens.
    static QString newerVersionMessage();

    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int token);

private:
    explicit Report(ReportDocument* document);
    void changed(ReportChange::Subject subject, bool countsAsEdit);
    void generateResults(std::shared_ptr<const ReportSourceSnapshot> source);
    // "timelineChanged" of the data source: the results are asked for again unless the source reads as it did.
    void sourceChanged();
    void rebuild(const QJsonObject& items);
    void restoreItems(std::vector<std::shared_ptr<ReportItem>> snapshot, const QString& actionName,
        std::function<void(Report&)> change);
    void postInspectorUpdate();
    // Runs `edits` in one undo group named `actionName` (when there is an undo manager).
    void inUndoGroup(const QString& actionName, const std::function<void()>& edits);

    // What the search filter last ran over; the items' visibility is its result.
    struct SearchFilterKey {
        quint64 changeSerial = 0;
        QString query;
        std::uint16_t options = 0;
        std::vector<bool> selection; // only with only-in-selection
        bool operator==(const SearchFilterKey&) const = default;
    };
    SearchFilterKey searchFilterKey() const;
    // While searching: the next turn of the event loop reads the item list (and so filters) once.
    void scheduleSearchRefresh();

    QPointer<ReportDocument> m_document;
    ReadWriteLock m_readWriteLock;
    std::shared_ptr<ReportSearchReplace> m_searchReplace;
    std::optional<SearchFilterKey> m_searchFilter;
    // The last results were asked for the items a search showed only.
    bool m_partialResults = false;
    bool m_searchRefreshPending = false;
    bool m_loaded = false;
    int m_itemsLeftOut = 0;
    std::vector<std::shared_ptr<ReportItem>> m_reportItems;
    std::weak_ptr<ReportItem> m_reportItemToCopy;
    std::vector<std::shared_ptr<HighlightVariable>> m_variables;
    std::shared_ptr<ReportTimeline> m_timeline;
    // What the last results of every item were asked for over; dropped when the items, their blocks or the
    // variables change, or the source does.
    std::shared_ptr<const ReportSourceSnapshot> m_resultsSource;
    qint64 m_changeCounter = 0;
    quint64 m_changeSerial = 0;
    bool m_readOnly = false;
    std::shared_ptr<QHash<QString, QString>> m_globalVariables;
    bool m_isMultiProjectReport = false;
    bool m_isImporting = false;
    ObserverToken m_timelineObserver;
    std::vector<std::pair<int, ChangeObserver>> m_changeObservers;
    int m_nextChangeObserver = 1;
    std::unique_ptr<SerialQueue> m_generateResultQueue;
};
