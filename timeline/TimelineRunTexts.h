#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QByteArray>

#include <memory>
#include <mutex>
#include <unordered_map>

// The timeline file's text of a snapshot, the same bytes as TimelineJsonFile::encode(exportJSON(snapshot)), with
// each run's text kept for the next save: a run the snapshot cache shared with the previous snapshot is the same
// object, never changed (its highlights are const), so its text is copied rather than made again. Only the runs
// of the last text are kept. Any thread; one text at a time.
class TimelineRunTexts {
public:
    QByteArray encode(const TimelineJsonSnapshot& snapshot);

    // How many runs the last text took as they were kept, for tests and benchmarks.
    std::size_t lastReused() const;

private:
    struct Kept {
        std::shared_ptr<const TimelineJsonSnapshot::HighlightRun> run; // keeps the key's object alive
        QByteArray text;
    };
    mutable std::mutex m_mutex;
    std::unordered_map<const TimelineJsonSnapshot::HighlightRun*, Kept> m_kept;
    std::size_t m_lastReused = 0;
};
