#pragma once

#include "drawing/FilterAttributes.h"
#include "platform/LayerFilter.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// A colour lookup table applied to a picture: every pixel's red, green and blue (alpha taken off first) find
// their entry in a dimension³ table of (red, green, blue, alpha) floats, red varying fastest, between the
// table's steps by trilinear interpolation. The table's entries are premultiplied colours; with `unpremultiply`
// (the default) the output takes the alpha off again, as the keying of drawings under players expects. In a layer
// tree it keys the picture it is given (a field-colour layer's background: the video under the players).
class ColorCubeFilter : public LayerFilter {
public:
    static constexpr const char* filterName = "ColorCubeFilter";

    ColorCubeFilter() { name = QStringLiteral("colorCubeFilter"); }

    static const QStringList& inputKeys();
    static const QStringList& outputKeys();
    // "Color Cube Filter" in the video, still-image and "CustomFilters" categories, with its four inputs and
    // "outputImage".
    static const FilterAttributes& attributes();

    void setInputImage(QImage image) { m_image = std::move(image); }
    void setInputCubeDimension(int dimension) { m_dimension = dimension; }
    // dimension³ × 4 native-endian 32-bit floats.
    void setInputCubeData(QByteArray data) { m_data = std::move(data); }
    void setInputUnpremultiply(bool unpremultiply) { m_unpremultiply = unpremultiply; }
    bool inputUnpremultiply() const { return m_unpremultiply; }

    // Format_ARGB32 with `unpremultiply`, else Format_ARGB32_Premultiplied. Nothing without an input image or
    // when the dimension (2 ... 64) and the data's size do not fit together.
    std::optional<QImage> outputImage() const;
    // The picture keyed in place (premultiplied); left as it is when the table does not fit.
    void apply(QImage& picture, const Context& context) const override;

private:
    QImage m_image;
    int m_dimension = 2;
    QByteArray m_data;
    bool m_unpremultiply = true;
};
