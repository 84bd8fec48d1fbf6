#pragma once

#include "drawing/BoundingBoxAnchor.h"
#include "reports/ReportItemType.h"
#include "reports/ReportValueFormatterType.h"
#include "reports/VPData.h"

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class Report;
class ReportItemVPBlock;
class ReportSourceSnapshot;
class UndoManager;
struct VPGraph;

// The base of every report item: its kind, its frame on the page (y down), its value formatter, its selection and
// search visibility, and its block graph. Items are made by their kinds (ReportItemLabel, ReportItemChart,
// ReportItemImage, ReportItemVariableSelector), either new with the default graph or from a stored dictionary. An
// item belongs to at most one report, which it refers to weakly. The block edits are undoable in the report's
// document (ReportItemBlockEdits.cpp); the result of the graph is computed on the report's result queue over
// copies of the graph and the data source (ReportItemResult.cpp). Main thread only.
class ReportItem : public std::enable_shared_from_this<ReportItem> {
public:
    static constexpr double defaultSide = 150;

    virtual ~ReportItem();
    ReportItem(const ReportItem&) = delete;
    ReportItem& operator=(const ReportItem&) = delete;

    ReportItemType type() const { return m_type; }

    // The block graph; a variable selector has none and ignores writes.
    virtual const std::vector<std::shared_ptr<ReportItemVPBlock>>& vpBlocks() const { return m_vpBlocks; }
    virtual void setVpBlocks(std::vector<std::shared_ptr<ReportItemVPBlock>> blocks) { m_vpBlocks = std::move(blocks); }
    // Drops the pending result and the blocks' observation, empties every block's links, then the list.
    void cutBlockLinks();

    // --- undoable edits of the graph; without the report's document they happen without undo
    using BlockPtr = std::shared_ptr<ReportItemVPBlock>;
    using BlockList = std::vector<BlockPtr>;
    // One field of one block; the undo writes `previous` back, and its redo (`reverting` set) the new value again.
    void setBlockParams(const BlockPtr& block, QVariantMap previous, QVariantMap next, bool reverting);
    void setBlockInputs(const BlockPtr& block, BlockList previous, BlockList next, bool reverting);
    void setBlockOutputs(const BlockPtr& block, BlockList previous, BlockList next, bool reverting);
    void setBlockPosition(const BlockPtr& block, bool reverting, QPointF previous, QPointF next);
    // A change of the whole list: undo restores the list as it was, redo runs the change again.
    void changeBlocks(const QString& actionName, std::function<void(ReportItem&)> change);
    // Appends the block and starts its observation.
    void addBlock(const BlockPtr& block, const QString& actionName);
    // Takes the block out of the list; its neighbours keep their links (ReportItemVPBlock::removeWithUndo cuts them).
    void removeBlock(const BlockPtr& block, const QString& actionName);
    // This item's graph becomes a copy of the source's, with the same uuids.
    void replaceBlocks(const ReportItem& source, const QString& actionName);
    void appendBlock(const BlockPtr& block);
    // The report's document's undo manager, or null.
    UndoManager* undoManager() const;

    // --- the result of the graph
    const std::optional<VPEndPointResults>& vpEndPointData() const { return m_vpEndPointData; }
    // Cancels the pending computation and asks for a new one over `source` (a fresh snapshot of the rows the graph
    // reads of the report's data source when null). The result is stored on the main thread, which then posts
    // "reportNeedsRedraw" with the report: a small run at once, a larger one later from the report's result queue;
    // without a report, data source or Timeline block there is no result at once.
    void generateResult(std::shared_ptr<const ReportSourceSnapshot> source = nullptr);
    // A run reading at most this many records (those of the snapshot's rows times the graph's blocks) costs less
    // than the trip to the result queue and back, well under a millisecond: it runs on the main thread at once.
    static constexpr std::size_t mainThreadResultReads = 20'000;
    // A pending result is dropped when it arrives.
    void cancelPendingResult();
    // What a computation delivers; the redraw is the caller's.
    void setVpEndPointData(std::optional<VPEndPointResults> data)
    {
        m_vpEndPointData = std::move(data);
        ++m_resultVersion;
    }
    // Raised at every write of the end-point data (a delivery, a reset, setVpEndPointData), even of equal data:
    // what a canvas computes from the result (chart series, their picture) is kept while it stays the same.
    quint64 resultVersion() const { return m_resultVersion; }
    // The highlights behind what the item shows, for a click on the read-only canvas; none for kinds without.
    virtual std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> currentResult() { return std::nullopt; }

    // The stored dictionary: "type", "x", "y", "width", "height" (a value that is not finite as 0, sizes as
    // absolute values), "valueFormatter" and "vpBlocks"; each kind adds its own keys.
    virtual QJsonObject dictionary() const;

    ReportValueFormatterType valueFormatter() const { return m_valueFormatter; }
    void setValueFormatter(ReportValueFormatterType formatter) { m_valueFormatter = formatter; }
    QPointF position() const { return m_position; }
    void setPosition(QPointF position) { m_position = position; }
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size) { m_size = size; }
    QRectF frame() const { return QRectF(m_position, m_size); }
    const std::optional<QRectF>& oldRect() const { return m_oldRect; }
    void setOldRect(std::optional<QRectF> rect) { m_oldRect = rect; }
    bool selected() const { return m_selected; }
    // A selected item's blocks observe themselves; selecting asks for a new result.
    void setSelected(bool selected);
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool visible) { m_isVisible = visible; }

    std::shared_ptr<Report> report() const { return m_report.lock(); }

    // --- resizing by the designer's handles (ReportItemResize.cpp)
    // Radians about the frame's centre; only labels and images turn.
    virtual double rotation() const { return 0; }
    // The handles the item offers, in drawing order of the designer: all eight box handles.
    virtual std::vector<BoundingBoxAnchor> resizeAnchors() const;
    // Moves the handle's edges by the pointer's movement from `previous` to `current` (with `keepRatio` the other
    // side follows), makes a side below 5 points 20, and keeps the point opposite the handle in place on the page
    // for a turned item. Other anchors change no edge. Counts one change of the report.
    void dragResize(BoundingBoxAnchor anchor, bool keepRatio, QPointF previous, QPointF current);

    // A stored whole number (a JSON number without fraction, within 2^53), else nothing.
    static std::optional<qint64> storedInteger(const QJsonValue& value);
    void setReport(const std::shared_ptr<Report>& report) { m_report = report; }

protected:
    // Only the kinds make items, through their factories, which add the default graph or read the stored form.
    struct Construction {
        explicit Construction() = default;
    };
    ReportItem(Construction, ReportItemType type);

    // The graph of a new item: "Timeline" at (10, 10), a text end point at (750, 10) and, except for charts, a
    // background end point at (750, 140). Variable selectors get none.
    void addDefaultBlocks();

    // The base keys that every stored item needs; nothing when one is missing, not a number or "type" names no kind.
    struct StoredFrame {
        ReportItemType type;
        QPointF position;
        QSizeF size;
    };
    static std::optional<StoredFrame> storedFrame(const QJsonObject& dictionary);
    // Takes the frame, "valueFormatter" (0 to 9, else 0) and the blocks with their links.
    void readBaseKeys(const StoredFrame& frame, const QJsonObject& dictionary);

private:
    struct PendingResult {
        std::atomic<bool> cancelled { false };
    };

    static bool isSmallResultRun(const ReportSourceSnapshot& source, const VPGraph& graph);
    void deliverResult(std::optional<VPEndPointResults> results);

    // Appends and links the stored blocks; a link is kept when both ends record it and it closes no loop.
    void loadBlocks(const QJsonObject& dictionary);
    void restoreBlocks(BlockList snapshot, const QString& actionName, std::function<void(ReportItem&)> change);
    // Registers the undo of one field edit and its mirror, names the step and tells the block canvas.
    void recordBlockEdit(const char* actionName, bool reverting, const std::function<void()>& restore,
        const std::function<void()>& apply, const std::function<void()>& mirrored);
    void postProgrammingViewNeedsRedraw() const;

    std::weak_ptr<Report> m_report;
    ReportItemType m_type;
    std::vector<std::shared_ptr<ReportItemVPBlock>> m_vpBlocks;
    ReportValueFormatterType m_valueFormatter = ReportValueFormatterType::Number;
    QPointF m_position;
    QSizeF m_size { defaultSide, defaultSide };
    std::optional<QRectF> m_oldRect;
    bool m_selected = false;
    bool m_isVisible = true;
    std::optional<VPEndPointResults> m_vpEndPointData;
    quint64 m_resultVersion = 0;
    std::shared_ptr<PendingResult> m_pendingResult;
};
