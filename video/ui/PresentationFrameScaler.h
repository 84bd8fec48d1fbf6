#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QPainter;
class QRectF;
class SerialQueue;

// The moving picture of the presentation screen painted on a thread of its own at the size it is shown, so that
// the main thread only copies it: a software-painted enlargement to a whole screen each frame would keep the main
// thread from the window's own playback. The newest request wins: one that comes while another is being painted
// replaces any still waiting.
class PresentationFrameScaler : public QObject {
    Q_OBJECT
public:
    // What the screen's picture widget shows and where.
    struct Request {
        QImage frame;
        QImage overlay; // the drawings, over the frame; may be null
        QSize bounds; // the widget's size
        QRect visible; // its part on screen, in its coordinates
        uint64_t serial = 0;
    };
    struct Result {
        QImage picture; // `target` of the widget, black where neither image lands
        QRect target;
        QSize bounds;
        QRect visible;
        uint64_t serial = 0;
    };

    // `done` runs on the thread of this object (the main thread) with each picture painted.
    explicit PresentationFrameScaler(std::function<void(Result)> done, QObject* parent = nullptr);
    ~PresentationFrameScaler() override;

    void scale(Request request);
    // A picture `done` had that is no longer shown: its memory takes the next one of its size.
    void recycle(QImage picture);

    // The pixels a frame fitted into `place` covers whole.
    static QRect pixelsInside(const QRectF& place);
    // The part of the widget the frame and the drawings cover, within the visible part.
    static QRect targetOf(const Request& request);
    // The frame fitted into `bounds` and the drawings fitted over it, both smoothly scaled: the one painting of
    // the moving picture, on the widget or off the main thread.
    static void paintVideo(QPainter& painter, const QRectF& bounds, const QImage& frame, const QImage& overlay);
    // Into `reused` when it is of the right size and not shared.
    static Result render(const Request& request, QImage reused = QImage());

private:
    void drain();

    std::function<void(Result)> m_done;
    std::mutex m_mutex;
    std::optional<Request> m_pending;
    QImage m_spare;
    bool m_running = false;
    bool m_stopping = false;
    std::unique_ptr<SerialQueue> m_queue;
};
