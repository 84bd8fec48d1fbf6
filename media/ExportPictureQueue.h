#pragma once

#include "media/FFmpegPointers.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "platform/Expected.h"

#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CompositionVideoRenderer;

// An export's pictures drawn ahead of its encoder on a thread of their own: the renderer's picture at every
// multiple of the frame duration before the end, each converted into the encoder's 4:2:0 frame (its pts the
// frame's index), at most `depth` of them waiting. Decoding, drawing and conversion then overlap the encoder's
// wait for its own threads instead of taking turns with it. The pictures and their order are the renderer's.
class ExportPictureQueue {
public:
    struct Setup {
        MediaTime frameDuration;
        MediaTime end;
        QSize size; // the encoder's picture
        QString outputPath; // named in errors
        int depth = 3;
        // Passed before each picture: holds the drawing while the export is paused, until it resumes or
        // `stopped` holds.
        std::function<void(const std::function<bool()>& stopped)> passGate;
    };

    ExportPictureQueue(std::unique_ptr<CompositionVideoRenderer> renderer, Setup setup);
    // Stops the drawing thread (after the picture it draws) and cancels the renderer's pending requests.
    ~ExportPictureQueue();
    ExportPictureQueue(const ExportPictureQueue&) = delete;
    ExportPictureQueue& operator=(const ExportPictureQueue&) = delete;

    // The next picture in order, null after the last; the renderer's error where it failed. Waits for it.
    Expected<FramePointer, MediaError> next();
    // A frame the encoder is done with, reused for a later picture.
    void giveBack(FramePointer frame);

private:
    struct Item {
        FramePointer frame;
        std::optional<MediaError> error;
    };
    void draw();
    bool stopped() const;
    void push(Item item);

    std::unique_ptr<CompositionVideoRenderer> m_renderer;
    Setup m_setup;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_ready;
    std::vector<FramePointer> m_spare;
    bool m_stopping = false;
    std::thread m_thread;
};
