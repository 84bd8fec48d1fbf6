#include "timeline/HighlightProtocol.h"

#include "video/AngleLayout.h"

#include <unordered_set>

StillFrameList HighlightProtocol::stillFramesInCurrentAngle() const
{
    const StillFramesInAngle& table = stillFramesInAngle();
    if (auto layout = angleLayout()) {
        const auto found = table.find(layout->uuid);
        return found == table.end() ? StillFrameList() : found->second;
    }
    return table.empty() ? StillFrameList() : table.begin()->second;
}

void HighlightProtocol::setStillFramesInCurrentAngle(const StillFrameList& stillFrames)
{
    auto layout = angleLayout();
    if (!layout)
        return;
    modifyStillFramesInAngle([&](StillFramesInAngle& table) { table[layout->uuid] = stillFrames; });
}

std::shared_ptr<AnimatedDrawing> HighlightProtocol::animatedDrawingInCurrentAngle() const
{
    const auto& table = animatedDrawingInAngle();
    if (!table)
        return nullptr;
    if (auto layout = angleLayout()) {
        const auto found = table->find(layout->uuid);
        return found == table->end() ? nullptr : found->second;
    }
    return table->empty() ? nullptr : table->begin()->second;
}

void HighlightProtocol::setAnimatedDrawingInCurrentAngle(const std::shared_ptr<AnimatedDrawing>& drawing)
{
    auto layout = angleLayout();
    if (!layout)
        return;
    modifyAnimatedDrawingInAngle([&](std::optional<AnimatedDrawingInAngle>& table) {
        if (!table)
            table.emplace();
        if (drawing)
            (*table)[layout->uuid] = drawing;
        else
            table->erase(layout->uuid);
    });
}

bool HighlightProtocol::isSameHighlight(const HighlightProtocol* other) const
{
    if (!other || other != this)
        return false;
    const Kind kind = highlightKind();
    return kind == Kind::highlight || kind == Kind::playlistHighlight || kind == Kind::subVideoHighlight;
}

bool HighlightProtocol::isSameDrawingHighlight(const DrawingToolHighlight& other) const
{
    return isSameHighlight(dynamic_cast<const HighlightProtocol*>(&other));
}

void HighlightProtocol::retimeAnnotations(double startShift, double endShift, double length)
{
    const auto& drawings = animatedDrawingInAngle();
    if (!drawings)
        return;
    // Copied first: storing still frames may run side effects that read the tables.
    const AnimatedDrawingInAngle entries = *drawings;
    for (const auto& [uuid, drawing] : entries) {
        if (!drawing)
            continue;
        const StillFramesInAngle& stillFrames = stillFramesInAngle();
        const auto found = stillFrames.find(uuid);
        const bool hasStillFrames = found != stillFrames.end() && !found->second.empty();
        if (drawing->objects.empty() && !hasStillFrames)
            continue;
        std::optional<StillFrameList> given;
        if (found != stillFrames.end())
            given = found->second;
        const std::optional<StillFrameList> retimed = drawing->retime(given, startShift, endShift, length);
        if (!retimed)
            continue;
        // A named copy: clang 14 cannot capture a structured binding.
        const auto& layout = uuid;
        modifyStillFramesInAngle([&](StillFramesInAngle& table) {
            if (retimed->empty())
                table.erase(layout);
            else
                table[layout] = *retimed;
        });
    }
}

double HighlightProtocol::totalDuration(const std::vector<std::shared_ptr<HighlightProtocol>>& clips)
{
    double total = 0;
    for (const auto& clip : clips)
        total += clip->end() - clip->start();
    return total;
}

std::vector<std::int32_t> HighlightProtocol::usedVideoTrackIDs(
    const std::vector<std::shared_ptr<HighlightProtocol>>& clips)
{
    std::unordered_set<std::int32_t> seen;
    std::vector<std::int32_t> result;
    for (const auto& clip : clips) {
        auto layout = clip->angleLayout();
        if (!layout)
            continue;
        for (const auto& position : layout->positions) {
            if (seen.insert(position.videoTrackID).second)
                result.push_back(position.videoTrackID);
        }
    }
    return result;
}
