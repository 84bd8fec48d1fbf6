#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PlayerItem;
class SubVideoHighlight;

// The navigator's pictures of a sub-video window: one per entry, the composed picture at the middle of the entry,
// rendered from the window's player item on the shared background queue and kept by the entry's composition start
// (at timescale 600000). Pictures arrive on the main thread one by one; cancelling drops the pending work, and a
// picture of an earlier run (entries replaced, window closed) is dropped. Main thread, except the rendering.
class SubVideoThumbnails {
public:
    struct Request {
        double start = 0; // the entry's composition start: the key
        double time = 0; // where in the composition its picture is taken
    };
    using Delivered = std::function<void(double start, const QImage& image)>;

    static constexpr QSize maximumSize { 192, 108 };

    SubVideoThumbnails() = default;
    ~SubVideoThumbnails();
    SubVideoThumbnails(const SubVideoThumbnails&) = delete;
    SubVideoThumbnails& operator=(const SubVideoThumbnails&) = delete;

    // The entries that get a picture (not headers, images or title slides of a playlist), in order.
    static std::vector<Request> requestsFor(const std::vector<std::shared_ptr<SubVideoHighlight>>& entries);
    // Starts a run over `item`; a run already going is cancelled first. `delivered` is told of each picture after
    // it is kept. A picture that cannot be rendered is the "emptyMOV" picture.
    void start(const PlayerItem& item, std::vector<Request> requests, Delivered delivered = {});
    void cancel();
    bool isRunning() const { return bool(m_run); }
    bool isEmpty() const { return m_images.empty(); }
    size_t count() const { return m_images.size(); }
    // The picture of the entry starting at exactly `start` (at timescale 600000), or none yet.
    std::optional<QImage> image(double start) const;

    static std::int64_t key(double seconds);

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    std::map<std::int64_t, QImage> m_images;
};
