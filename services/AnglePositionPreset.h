#pragma once

#include <QRectF>

#include <optional>

// Where one camera angle goes in a stored angle layout.
struct AnglePositionPreset {
    qint64 id = 0; // row of the store; 0 until inserted
    qint16 angle = 0;
    bool audio = false;
    std::optional<QRectF> rect;
    float x = 0;
    float y = 0;
    float scale = 1;
    qint16 zIndex = 0;
    qint64 layout = 0; // row of the owning AngleLayoutPreset; set when the layout is stored

    bool operator==(const AnglePositionPreset&) const = default;
};
