#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

// The numbers the drawing tool's object tracking needs per sport: where the marker sits in a
// detected box, how often a tracked position becomes a keyframe and how confident detections must be.
// Subclasses override only what differs from the defaults.
class PlayerTrackingSettings {
public:
    virtual ~PlayerTrackingSettings() = default;

    virtual QPointF anchor() const { return {0.5, 0.5}; }
    virtual float lostConfidence() const { return 0.1f; }
    virtual float keyframeConfidence() const { return 0.4f; }
    virtual float sampleConfidence() const { return 0.3f; }
    virtual int sampleCount() const { return 15; }
    // Frame distances for a video of `frameRate` frames per second.
    virtual int widthStep(double frameRate) const { return static_cast<int>(frameRate * 0.5); }
    virtual int heightStep(double frameRate) const { return static_cast<int>(frameRate / 5); }
    // The box to track and the object's offset, from the drawing object's rectangle.
    virtual QRectF markerRect(const QRectF& rect) const;
    virtual QPointF markerOffset(const QRectF& rect) const;

    // The marker's position from a tracked object (its offset and recent y samples) and a detected box.
    QPointF trackedPosition(const QPointF& offset, const std::vector<double>& yOffsets, const QRectF& box) const;
};

class PlayerTrackingDefault : public PlayerTrackingSettings { };

class PlayerTrackingFieldSport : public PlayerTrackingDefault {
public:
    QPointF anchor() const override { return {0.5, 0.4}; }
    int widthStep(double frameRate) const override { return static_cast<int>(frameRate / 3); }
    int heightStep(double frameRate) const override { return static_cast<int>(frameRate * 0.25); }
};

class PlayerTrackingIceHockey : public PlayerTrackingDefault {
public:
    QPointF anchor() const override { return {0.5, 0.75}; }
    QRectF markerRect(const QRectF& rect) const override;
    QPointF markerOffset(const QRectF& rect) const override;
};

class PlayerTrackingSoccer : public PlayerTrackingFieldSport { };
class PlayerTrackingBasketball : public PlayerTrackingFieldSport { };
class PlayerTrackingFieldHockey : public PlayerTrackingFieldSport { };
class PlayerTrackingAmericanFootball : public PlayerTrackingFieldSport { };
class PlayerTrackingNetball : public PlayerTrackingFieldSport { };
