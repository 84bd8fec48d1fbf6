#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <optional>

// The one image context of the process, shared by the compositor, the field colours and the sub-video
// windows. Pictures are QImages, premultiplied ARGB32 in sRGB. It renders on the processor; `device` names that
// renderer and is always there. It keeps no state that changes, so any thread may use it at any time.
class DeviceContext {
public:
    struct Device {
        QString name;
    };

    // Made on first use (by whichever thread comes first) and kept for the life of the process.
    static const DeviceContext& shared();

    // Never a GPU context here, so drawers always lock the buffers they draw into.
    const bool isMetal = false;
    const Device device { QStringLiteral("QImage raster") };

    // The mean of the premultiplied pixels inside `extent` (clipped to the image), as 0 ... 1 components;
    // nothing when nothing of the image is inside.
    std::optional<QColor> areaAverage(const QImage& image, const QRect& extent) const;
    // k-means with one mean: every pixel belongs to that one cluster, so it settles on the area's mean after
    // the first pass whatever the start; the passes after it change nothing.
    std::optional<QColor> kMeansOfOne(const QImage& image, const QRect& extent) const;
    // The picture through a colour cube (ColorCubeFilter); nothing when the cube does not fit its dimension.
    std::optional<QImage> colorCube(const QImage& image, int dimension, const QByteArray& cubeData,
        bool unpremultiply = true) const;
    // `image` drawn over `background` (the size of `background`).
    QImage sourceOver(const QImage& image, const QImage& background) const;
    // `image` where `mask` is transparent.
    QImage sourceOut(const QImage& image, const QImage& mask) const;
    // `image` drawn through `transform` onto a transparent picture of `size`.
    QImage transformed(const QImage& image, const QTransform& transform, const QSize& size) const;
    std::optional<QByteArray> pngData(const QImage& image) const;

private:
    DeviceContext() = default;
};
