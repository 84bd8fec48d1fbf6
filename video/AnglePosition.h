#pragma once

#include <cstdint>
#include <memory>

class Angle;
class AnglePreview;

// One place of an angle inside a layout's picture. The position covers, in fractions of the layout, the
// rectangle (x, y, scale / layout width, scale / layout height), y from the top.
struct AnglePosition {
    // A position with only a video track ID, as stored references name it.
    AnglePosition(std::int32_t videoTrackID = 0)
        : videoTrackID(videoTrackID)
    {
    }

    // Track IDs of the position's angle in the layout's composition; 0 until assigned (see withNewTrackIDs).
    std::int32_t videoTrackID = 0;
    std::int32_t audioTrackID = 0;
    // Whether the angle's sound is part of the layout's composition.
    bool audio = false;
    std::weak_ptr<Angle> angle;
    // The placed live camera preview, for layouts of the capture preview.
    std::weak_ptr<AnglePreview> anglePreview;
    double x = 0;
    double y = 0;
    // In cells: 1 fills one cell.
    double scale = 1;

    // A position whose two track IDs are taken from the process-wide counter (1001 is the first handed out),
    // so no two positions made in one run share an ID.
    static AnglePosition withNewTrackIDs(std::weak_ptr<Angle> angle, double x, double y, bool audio, double scale = 1);
    static std::int32_t nextTrackID();
};
