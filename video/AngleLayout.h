#pragma once

#include "media/MediaTime.h"
#include "services/HotKey.h"
#include "video/AnglePosition.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class Composition;
struct VideoComposition;

// An arrangement of angles in one picture: a grid of `width` x `height` cells of `videoSize` each, with the
// angles placed at their positions (index 0 is drawn on top). Highlights, still frames and drawings refer
// to a layout by `uuid`. Built on the main thread; treated as immutable once made (the angle model builds a
// new list whenever angles or presets change).
class AngleLayout : public std::enable_shared_from_this<AngleLayout> {
public:
    explicit AngleLayout(const QUuid& uuid = QUuid::createUuid())
        : uuid(uuid)
    {
    }
    // Measures the cell size and frame duration from the positions' angles at once.
    AngleLayout(QString title, std::vector<AnglePosition> positions, std::optional<QUuid> uuid = std::nullopt);

    bool systemLayout = false;
    QUuid uuid;
    QString title;
    std::vector<AnglePosition> positions;
    std::optional<HotKey> hotkey;
    std::optional<QColor> color;
    // One cell; (1920, 1080) when no angle gives a size.
    QSize videoSize;
    // The duration of one frame at the highest frame rate among the placed angles' videos.
    MediaTime highestNominalFrameDuration = MediaTime::positiveInfinity();
    double width = 1;
    double height = 1;

    // The fixed layouts of image items and of title slides: titled "Image", 1280 x 720, no positions, made on
    // first use with an identity new in each run of the program. stillImageLayout is the title slides' one.
    static const std::shared_ptr<AngleLayout>& imageLayout();
    static const std::shared_ptr<AngleLayout>& titleSlideLayout();
    static const std::shared_ptr<AngleLayout>& stillImageLayout() { return titleSlideLayout(); }

    QSize renderSize() const;
    void updateVideoSize();

    // The angles of the positions on the project time axis, one video track per position (with the
    // position's videoTrackID) and one audio track per position that has `audio` (its audioTrackID). Built
    // anew on each call from the angles' cached compositions; nothing without positions. A position whose
    // angle is gone or has no video contributes no track.
    std::shared_ptr<Composition> composition() const;

    // How the main player and the project's exports draw `composition` (this layout's own, built anew when none is
    // given): one instruction over its whole duration drawn by the layout compositor at the render size, with the
    // positions' own track IDs, at the frame rate of its first video track. Nothing when the composition is absent
    // or has no video track. A zero render size is reported to the analyst later on the main thread (the caller
    // never waits for it) and replaced by 1920 x 1080.
    std::shared_ptr<VideoComposition> videoComposition(std::shared_ptr<Composition> composition = nullptr) const;

    // The field colour at the middle of `start`..`end` of the angle placed under `point` (layout fractions, y
    // from the top; the first position containing it wins, a single position takes every point); nothing when
    // that angle is gone or has no field colours, gray when no position lies under the point.
    std::optional<QColor> averageFieldColor(double start, double end, const QPointF& point) const;
};
