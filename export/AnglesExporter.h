#pragma once

#include "export/VideoExporter.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class Angles;
class PlaylistHighlight;

// The footage of playlist highlights for a stand-alone playlist package: for each item it cuts, from every angle of
// the project, the stretch of each video that overlaps the item into a part file of its own (pass-through, in the
// stand-alone export queue), and builds the item a new set of angles whose videos are those parts, placed relative
// to the item's start. One exporter per project and package. Main thread; the lock guards the list and counts.
class AnglesExporter : public std::enable_shared_from_this<AnglesExporter> {
public:
    // The item's new angles (none while a part runs), the error of a part that failed, and the progress over all
    // parts of this exporter.
    using Completion = std::function<void(std::shared_ptr<Angles> angles, VideoExporter::ErrorPointer error, float progress)>;

    static std::shared_ptr<AnglesExporter> create(std::shared_ptr<Angles> originalAngles);

    // Prepares the parts of one item into `folder`; the completion runs once now (the new angles, progress 0) and
    // again for every report of its parts. Returns the number of parts prepared: 0 when no video covers the item.
    int exportHighlightParts(
        const std::shared_ptr<PlaylistHighlight>& item, const QString& folder, Completion completion);
    // Starts every prepared part that has its file, without overwriting.
    void startAll();
    // Stops every part still prepared or running; each reports its end as cancelled. `stopped` runs on the main
    // thread once no part writes any more (VideoExporter::whenStopped of each).
    void cancelAll(std::function<void()> stopped = {});

    float exportersTotal() const;
    float exportersDone() const;

    // "part-<UUID>-<angle UUID>-<index of the video in its angle>.mov".
    static QString partFileName(const QString& prefix, const QUuid& angle, int index);

private:
    struct Part;
    void partReported(const std::shared_ptr<Part>& part, const VideoExporter::ErrorPointer& error, float progress);

    std::shared_ptr<Angles> m_originalAngles;
    mutable std::mutex m_lock;
    AnglesExporter() = default;

    // The prepared and running parts with their files.
    std::vector<std::pair<std::shared_ptr<VideoExporter>, QString>> m_exporters;
    float m_exportersDone = 0;
    float m_exportersTotal = 0;
};
