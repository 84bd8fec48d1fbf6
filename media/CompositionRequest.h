#pragma once

#include "media/MediaTime.h"
#include "media/VideoColorDescription.h"
#include "media/VideoCompositionInstruction.h"
#include "platform/Error.h"

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// One output frame asked of a compositor: the composition time, the instruction that covers it and the decoded
// source frame of each track that has one there. The compositor (drawing into its render context) finishes
// it exactly once, from any thread, with a picture, as cancelled or with an error; later finishes are ignored.
// The requester waits for the outcome or is called back.
class CompositionRequest {
public:
    struct SourceFrame {
        QImage image; // QImage::Format_RGB32
        VideoColorDescription colorDescription;
    };
    struct Rendered {
        QImage image;
        VideoColorDescription colorDescription;
    };
    struct Cancelled { };
    using Outcome = std::variant<Rendered, Cancelled, Error>;

    CompositionRequest(MediaTime compositionTime, std::shared_ptr<const VideoCompositionInstruction> instruction,
        std::map<std::int32_t, SourceFrame> sources);

    const MediaTime& compositionTime() const { return m_time; }
    const std::shared_ptr<const VideoCompositionInstruction>& instruction() const { return m_instruction; }
    // Null when the track has no frame at this time (a gap, or a track the instruction did not ask for).
    const SourceFrame* sourceFrame(std::int32_t trackID) const;
    const std::map<std::int32_t, SourceFrame>& sourceFrames() const { return m_sources; }

    void finish(QImage image, VideoColorDescription colors = {});
    void finishCancelled();
    void finishWithError(Error error);

    bool isFinished() const;
    // Blocks until the compositor finished the request.
    Outcome waitForOutcome() const;
    // Called once with the outcome on the finishing thread (at once when it is already finished).
    void setCompletion(std::function<void(const Outcome&)> completion);

private:
    void settle(Outcome outcome);

    MediaTime m_time;
    std::shared_ptr<const VideoCompositionInstruction> m_instruction;
    std::map<std::int32_t, SourceFrame> m_sources;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finished;
    std::optional<Outcome> m_outcome;
    std::function<void(const Outcome&)> m_completion;
};
