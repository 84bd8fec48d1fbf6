#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Where one camera angle goes in a stored angle layout. In the layout editor's canvas a full-size angle measures
// 160 x 90.
struct AnglePositionPreset {
    static constexpr double fullWidth = 160;
    static constexpr double fullHeight = 90;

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

    // A new position of a full-size angle with its top left corner at `point` in the canvas.
    static AnglePositionPreset make(qint16 angle, bool audio, const QPointF& point);
    // The exported form {"x", "y", "rect", "audio", "angle", "scale", "zIndex"}; nothing when a key is missing or
    // holds a value of another kind ("x" and "y" take any number, "angle" and "zIndex" whole 16-bit numbers).
    static std::optional<AnglePositionPreset> fromDictionary(const QVariantMap& dictionary);
    QVariantMap dictionaryRepresentation() const;

    // The rectangle, the zero rectangle without one.
    QRectF rectValue() const { return rect.value_or(QRectF()); }

    // The layout editor's menu commands.
    void toggleAudio() { audio = !audio; }
    // A whole number that fits 16 bits becomes the angle shown; anything else is ignored.
    void selectAngle(const QVariant& representedObject);
    // A number becomes the scale, the rectangle keeping its origin at that size; anything else is ignored.
    void changeScale(const QVariant& representedObject);

    // "angle: 2, x: 0.0, y: 1.0, scale: 0.5, audio: enabled".
    QString debugDescription() const;
};
