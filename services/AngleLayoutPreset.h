#pragma once

#include "services/AnglePositionPreset.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// A stored angle layout with its positions. Storing the layout stores its positions with it.
struct AngleLayoutPreset {
    // The three values of a key binding, as the hot-key field reports them.
    struct Hotkey {
        QString stringValue;
        std::optional<quint16> keyCode;
        quint64 modifierFlags = 0;

        bool operator==(const Hotkey&) const = default;
    };

    qint64 id = 0; // row of the store; 0 until inserted
    QString uuid;
    QString title;
    std::vector<AnglePositionPreset> positions;
    std::optional<Hotkey> hotkey;
    std::optional<QColor> color;

    bool operator==(const AngleLayoutPreset&) const = default;
};
