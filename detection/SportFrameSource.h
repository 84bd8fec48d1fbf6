#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Still frames of a video file for the sport detector and its sample package.
class SportFrameSource {
public:
    using Delivery = std::function<void(std::size_t index, std::optional<QImage> frame)>;

    virtual ~SportFrameSource();
    // The frames of `path` at `seconds` of the file, in order, each handed to `deliver` as it is made (none
    // when it could not be). Runs on a worker thread and may take as long as decoding takes.
    virtual void grab(const QString& path, const std::vector<double>& seconds, const Delivery& deliver) = 0;
};

// The exact frames of FrameGrabber, at the file's stored size, not turned.
class FrameGrabberSportFrames : public SportFrameSource {
public:
    void grab(const QString& path, const std::vector<double>& seconds, const Delivery& deliver) override;
};
