#pragma once

#include "reports/VPEndPointType.h"
#include "reports/VPType.h"

#include <QColor>
#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class ReportItem;

// One block of a report item's query graph: its kind, its links to other blocks (both ends of a link hold it), its
// parameters and its place on the block canvas. The item's list (and the undo steps) own the blocks; links and the
// item are held weakly, so that a block that leaves the list goes with its last owner. While its item is selected a
// block observes itself: every change of its parameters or links asks the item for a new result and counts as an edit
// of the report. Main thread only.
class ReportItemVPBlock : public std::enable_shared_from_this<ReportItemVPBlock> {
public:
    using BlockList = std::vector<std::shared_ptr<ReportItemVPBlock>>;

    static constexpr double width = 150;
    static constexpr double height = 100;

    // A new block: fresh uuid, no links, no parameters, not selected, at (0, 0).
    ReportItemVPBlock(const std::shared_ptr<ReportItem>& item, VPType type, std::optional<VPEndPointType> endPointType);

    // A block from its stored dictionary, without links (the item links its blocks once all are read); nothing when
    // "x", "y", "width", "height", "uuid" or "type" is missing or invalid.
    static std::shared_ptr<ReportItemVPBlock> fromDictionary(
        const QJsonObject& dictionary, const std::shared_ptr<ReportItem>& item);
    // The stored dictionary: frame, uuid, type, the end-point type of end points, the linked blocks' uuids in link
    // order, and the parameters with colours written as "RRGGBB".
    QJsonObject dictionary() const;

    const QUuid& uuid() const { return m_uuid; }
    // The uuid as it is stored: upper case, without braces.
    QString uuidString() const;
    VPType type() const { return m_type; }
    const std::optional<VPEndPointType>& endPointType() const { return m_endPointType; }
    const QVariantMap& params() const { return m_params; }
    void setParams(QVariantMap params);
    // The linked blocks that are still there, in connection order.
    BlockList inputs() const { return locked(m_inputs); }
    void setInputs(const BlockList& inputs);
    BlockList outputs() const { return locked(m_outputs); }
    void setOutputs(const BlockList& outputs);
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QPointF position() const { return m_position; }
    void setPosition(QPointF position) { m_position = position; }
    QSizeF size() const { return QSizeF(width, height); }
    QRectF frame() const { return QRectF(m_position, size()); }
    std::shared_ptr<ReportItem> item() const { return m_item.lock(); }

    // --- presentation on the block canvas
    QString displayName() const;
    QString iconName() const;
    QColor color() const;
    // The most inputs the kind takes; nothing for no limit.
    std::optional<int> inputLimit() const;
    // The middle of the right edge.
    QPointF outputConnector() const;
    // The 12 × 12 square on the middle of the left edge; nothing for kinds without inputs.
    std::optional<QRectF> inputConnectorRect() const;

    // The parameters with the report's "[variable]" replacements put into "name" and "label".
    QVariantMap resolvedParams() const;

    // Every block downstream of (upstream of) `blocks`, each once, the given ones only where they are reached
    // again; safe on a graph that loops.
    static BlockList allOutputs(const BlockList& blocks);
    static BlockList allInputBlocks(const BlockList& blocks);
    // Whether an output of `from` may be linked to an input of `to`; `replacing` when the link takes the place of
    // one of `to`'s inputs.
    static bool canConnect(const ReportItemVPBlock& from, const ReportItemVPBlock& to, bool replacing);

    // Removes the block from its item as one undo step that first unlinks it from every other block.
    void removeWithUndo();
    // Takes this block out of `other`'s inputs and outputs, each an undoable edit of the item.
    void disconnect(const std::shared_ptr<ReportItemVPBlock>& other);
    // Takes every occurrence of this block out of its item's list; no undo, no notice.
    void removeFromItem();

    // Asks the item for a new result, then observes the block (a block of a report without a document does not).
    void startObserving();
    // Observes without asking for a result.
    void observe();
    void stopObserving() { m_hasObservers = false; }
    bool hasObservers() const { return m_hasObservers; }

private:
    using WeakList = std::vector<std::weak_ptr<ReportItemVPBlock>>;
    static BlockList locked(const WeakList& links);
    static WeakList weakened(const BlockList& blocks);
    void linksChanged();
    void paramsChanged();

    std::weak_ptr<ReportItem> m_item;
    QUuid m_uuid;
    VPType m_type;
    std::optional<VPEndPointType> m_endPointType;
    QVariantMap m_params;
    WeakList m_inputs;
    WeakList m_outputs;
    bool m_selected = false;
    QPointF m_position;
    bool m_hasObservers = false;
};

// One connector line of the block canvas, from `input`'s output connector to `output`'s input connector.
class ReportItemVPBlockLine {
public:
    // Nothing from an end point, or into a kind without inputs.
    static std::optional<ReportItemVPBlockLine> make(
        const std::shared_ptr<ReportItemVPBlock>& input, const std::shared_ptr<ReportItemVPBlock>& output);

    QPointF startPoint;
    QPointF endPoint;
    QPointF centerPoint;
    std::shared_ptr<ReportItemVPBlock> input;
    std::shared_ptr<ReportItemVPBlock> output;
    // The position of `input` among the inputs of a Combine or end-point `output`, whose inputs are numbered.
    std::optional<int> index;
};
