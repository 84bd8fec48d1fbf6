#pragma once

#include "media/MediaTime.h"
#include "services/HotKey.h"
#include "video/AnglePosition.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class Composition;

// An arrangement of angles in one picture: a grid of `width` x `height` cells of `videoSize` each, with the
// angles placed at their positions (index 0 is drawn on top). Highlights, still frames and drawings refer
// to a layout by `uuid`. Built on the main thread; treated as immutable once made (the angle model builds a
// new list whenever angles or presets change).
class AngleLayout {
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

    // The fixed layouts of image items and of title slides: titled "Image", 1280 x 720, made on first use with
    // an identity new in each run of the program.
    static const std::shared_ptr<AngleLayout>& imageLayout();
    static const std::shared_ptr<AngleLayout>& stillImageLayout();

    QSize renderSize() const;
    void updateVideoSize();

    // The angles of the positions on the project time axis, one video track per position (with the
    // position's videoTrackID) and one audio track per position that has `audio` (its audioTrackID). Built
    // anew on each call from the angles' cached compositions; nothing without positions. A position whose
    // angle is gone or has no video contributes no track.
    std::shared_ptr<Composition> composition() const;
};
