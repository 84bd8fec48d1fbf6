#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class AngleVideo;

// Detects the field colours of every video again, the analyst's colours included: all detections are queued at
// once on the field-colour queue and run one after another there. Each result is stored on its video on the
// main thread (where videos are read); a video for which nothing is detected keeps its colours. Once every
// video has reported, `finished` runs on the main thread with the file names of the failed videos in scan order;
// it never runs for an empty list.
class FieldColorRescan {
public:
    using Finished = std::function<void(const QStringList& failures)>;
    static void run(const std::vector<std::shared_ptr<AngleVideo>>& videos, Finished finished);
};
