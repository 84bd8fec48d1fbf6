#pragma once

#include "media/MediaTime.h"

#include <QRectF>

#include <memory>
#include <vector>

class CATextLayerAngle;
class PlayerItem;
class QPainter;

// The angle names over a player's picture ("showAngleNameOnVideo"): one label per angle position of each layout
// instruction of the item's video composition, half a text height inside the top-left corner of that angle's
// picture, shown only while its instruction's range plays. Built whatever the setting says, hidden when it is off.
class AngleNameLayers {
public:
    AngleNameLayers();
    ~AngleNameLayers();

    // Rebuilds for `item` with the picture at `pictureRect` (y down, in the painter's units); nothing changes unless
    // the item is ready to play. No labels without a composition, or when any instruction is no layout instruction.
    void update(const PlayerItem* item, const QRectF& pictureRect, const MediaTime& time);
    void clear();
    // The labels shown at `time`.
    void updateVisibility(const MediaTime& time);
    void paint(QPainter& painter) const;

    const std::vector<std::shared_ptr<CATextLayerAngle>>& textLayers() const { return m_textLayers; }

private:
    std::vector<std::shared_ptr<CATextLayerAngle>> m_textLayers;
};
