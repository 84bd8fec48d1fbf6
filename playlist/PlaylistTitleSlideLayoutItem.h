#pragma once

#include "playlist/PlaylistTitleSlideLayoutType.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class Layer;

// One element of a title-slide layout. `rect` is in fractions of the margin area, origin bottom left;
// `alignment` is "left", "center", "right", "justified" or "natural".
struct PlaylistTitleSlideLayoutItem {
    QRectF rect;
    PlaylistTitleSlideLayoutType type = PlaylistTitleSlideLayoutType::Title;
    QString alignment = QStringLiteral("left");
    bool vertical = false;
    // The layer the last rendering made for this element, for editors that hit-test the canvas.
    mutable std::weak_ptr<Layer> layer;

    // {"rect", "type", "aligment", "vertical"}; the misspelt key is the stored form's.
    QVariantMap dictionary() const;
    // Nothing unless "rect" holds the four numbers, "aligment" is a text and "type" a known kind.
    static std::optional<PlaylistTitleSlideLayoutItem> initFromDictionary(const QVariantMap& dictionary);
};
