#pragma once

#include "reports/VPEndPointType.h"
#include "reports/VPType.h"

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class ReportItem;

// One block of a report item's query graph: its kind, its links to other blocks (both ends of a link hold it), its
// parameters and its place on the block canvas. The item owns its blocks and cuts their links when it goes; a
// block refers back to its item weakly. Running the graph is not here yet: blocks are kept, linked and stored.
// Main thread only.
class ReportItemVPBlock {
public:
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
    void setParams(QVariantMap params) { m_params = std::move(params); }
    const std::vector<std::shared_ptr<ReportItemVPBlock>>& inputs() const { return m_inputs; }
    void setInputs(std::vector<std::shared_ptr<ReportItemVPBlock>> inputs) { m_inputs = std::move(inputs); }
    const std::vector<std::shared_ptr<ReportItemVPBlock>>& outputs() const { return m_outputs; }
    void setOutputs(std::vector<std::shared_ptr<ReportItemVPBlock>> outputs) { m_outputs = std::move(outputs); }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QPointF position() const { return m_position; }
    void setPosition(QPointF position) { m_position = position; }
    QSizeF size() const { return QSizeF(width, height); }
    std::shared_ptr<ReportItem> item() const { return m_item.lock(); }

    // The most inputs the kind takes; nothing for no limit.
    std::optional<int> maxInputs() const;
    // Every block downstream of `blocks`: for each, the walk of its outputs followed by its outputs (repeats kept).
    static std::vector<std::shared_ptr<ReportItemVPBlock>> allOutputs(
        const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks);

private:
    std::weak_ptr<ReportItem> m_item;
    QUuid m_uuid;
    VPType m_type;
    std::optional<VPEndPointType> m_endPointType;
    QVariantMap m_params;
    std::vector<std::shared_ptr<ReportItemVPBlock>> m_inputs;
    std::vector<std::shared_ptr<ReportItemVPBlock>> m_outputs;
    bool m_selected = false;
    QPointF m_position;
};
