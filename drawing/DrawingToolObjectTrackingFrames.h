#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class AssetReader;
class Composition;
class FrameGrabber;
struct VideoComposition;

// The frames an object-tracking run reads, one after the other from its start time, with their times in seconds
// of the tracked video (the highlight's own time). Used by the run's thread only.
class DrawingToolObjectTrackingFrames {
public:
    struct Frame {
        QImage image;
        double seconds = 0;
    };

    virtual ~DrawingToolObjectTrackingFrames() = default;
    // Frames a second; 25 when the video does not say.
    virtual double frameRate() const = 0;
    virtual double duration() const = 0;
    // Nothing at the end, or when the video can no longer be read.
    virtual std::optional<Frame> nextFrame() = 0;
};

// A file's frames from `startSeconds` on, decoded by the frame grabber (fitted into `width` pixels when given).
class DrawingToolObjectTrackingFileFrames : public DrawingToolObjectTrackingFrames {
public:
    // Nothing when the file cannot be opened.
    static std::unique_ptr<DrawingToolObjectTrackingFileFrames> open(
        const QString& path, double startSeconds, int width = 0);
    ~DrawingToolObjectTrackingFileFrames() override;

    double frameRate() const override;
    double duration() const override;
    std::optional<Frame> nextFrame() override;

private:
    DrawingToolObjectTrackingFileFrames() = default;

    std::unique_ptr<FrameGrabber> m_grabber;
    double m_start = 0;
    std::optional<double> m_lastTime;
};

// A composition's pictures (a highlight laid out over its angles) from `startSeconds` on, drawn by the asset
// reader at `width` pixels.
class DrawingToolObjectTrackingCompositionFrames : public DrawingToolObjectTrackingFrames {
public:
    // Nothing when the composition has no video or cannot be read.
    static std::unique_ptr<DrawingToolObjectTrackingCompositionFrames> open(const Composition& composition,
        std::shared_ptr<const VideoComposition> videoComposition, int width, double startSeconds);
    ~DrawingToolObjectTrackingCompositionFrames() override;

    double frameRate() const override { return m_frameRate; }
    double duration() const override { return m_duration; }
    std::optional<Frame> nextFrame() override;

private:
    DrawingToolObjectTrackingCompositionFrames() = default;

    std::unique_ptr<AssetReader> m_reader;
    double m_start = 0;
    double m_frameRate = 25;
    double m_duration = 0;
};
