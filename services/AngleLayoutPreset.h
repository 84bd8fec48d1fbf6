#pragma once

#include "services/AnglePositionPreset.h"
#include "services/HotKey.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// A stored angle layout with its positions. Storing the layout stores its positions with it.
struct AngleLayoutPreset {
    qint64 id = 0; // row of the store; 0 until inserted
    QString uuid;
    QString title;
    std::vector<AnglePositionPreset> positions;
    std::optional<HotKey> hotkey;
    std::optional<QColor> color;

    // Equal stored values (a hot key has no equality of its own: its three values are compared).
    bool operator==(const AngleLayoutPreset& other) const
    {
        const bool sameHotkey = hotkey.has_value() == other.hotkey.has_value()
            && (!hotkey
                || (hotkey->stringValue() == other.hotkey->stringValue() && hotkey->keyCode() == other.hotkey->keyCode()
                    && hotkey->modifierFlags() == other.hotkey->modifierFlags()));
        return id == other.id && uuid == other.uuid && title == other.title && positions == other.positions
            && sameHotkey && color == other.color;
    }
};
