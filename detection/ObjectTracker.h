#pragma once

#include <QImage>
#include <QRectF>

#include <memory>

// One object followed from frame to frame by the discriminative correlation tracker (CSRT), with a confidence:
// how much the colours of the box found still look like those of the box it started from, 0 when the tracker
// lost the object or the box lies mostly outside the picture. Boxes are fractions of the picture with the origin
// at the lower left. One thread at a time.
class ObjectTracker {
public:
    struct Observation {
        QRectF box;
        double confidence = 0;
    };
    // A frame as the trackers read it, converted once for all the trackers of the frame.
    class Frame {
    public:
        explicit Frame(const QImage& image);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        friend class ObjectTracker;
        struct Pixels;
        std::unique_ptr<Pixels> m_pixels;
    };

    // Nothing when the box holds too few pixels of the frame.
    static std::unique_ptr<ObjectTracker> start(const Frame& frame, const QRectF& box);
    ~ObjectTracker();
    ObjectTracker(const ObjectTracker&) = delete;
    ObjectTracker& operator=(const ObjectTracker&) = delete;

    Observation update(const Frame& frame);

private:
    struct State;
    explicit ObjectTracker(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
