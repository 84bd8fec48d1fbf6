#pragma once

#include "services/AnglePositionPreset.h"
#include "services/HotKey.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// A stored angle layout with its positions. Storing the layout stores its positions with it.
//
// The positions keep their rectangles on the layout editor's canvas (a full angle is 160 x 90); `apply` derives
// from them the stored placement: x and y as fractions of the bounding rectangle, the scale in cells.
struct AngleLayoutPreset {
    qint64 id = 0; // row of the store; 0 until inserted
    QString uuid;
    QString title;
    std::vector<AnglePositionPreset> positions;
    std::optional<HotKey> hotkey;
    std::optional<QColor> color;
    // The highest angle number a position shows: how many angles a project needs for the layout. Kept in memory
    // only, by refreshPositionPresets.
    qint16 minimumNumberOfAngles = 1;

    // A file holding more positions than this is refused as too large.
    static constexpr int maximumPositions = 64;

    // Recomputes what is derived from the positions; run after positions are added or removed.
    void refreshPositionPresets();
    const std::vector<AnglePositionPreset>& positionPresets() const { return positions; }

    // The union of the positions' rectangles; rectangles without width or height add nothing. The zero rectangle
    // without positions.
    QRectF rect() const;
    // x, y and scale of every position from its rectangle.
    void apply();

    // The exchange file's object: "title", "positions", "version" and, with a colour, "color" as "RRGGBB".
    QVariantMap dictionaryRepresentation() const;
    // A layout read from an exchange file's object, with a fresh UUID, not stored: nothing unless "title" is a
    // string and "positions" holds from one to `maximumPositions` valid positions. "color" that is no colour
    // gives none.
    static std::optional<AngleLayoutPreset> fromDictionary(const QVariantMap& dictionary);

    // New layouts inserted into the shared database (not saved): empty with `title`, or read from an exchange
    // file's object (see fromDictionary). Nothing when the object is no layout or the insert fails.
    static std::optional<AngleLayoutPreset> insert(const QString& title);
    static std::optional<AngleLayoutPreset> insert(const QVariantMap& dictionary);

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
