/*
 * Builds a Qt gradient brush from the layer's colours, locations and unit points, then fills the
 * bounds with it. Points and a pair of locations go through presentationPoint first, so the brush
 * shows their values at the given local time.
 */
#include "platform/GradientLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

const QString gradientStartPointKey = QStringLiteral("startPoint");
const QString gradientEndPointKey = QStringLiteral("endPoint");
// Two locations animate together as one point (x the first, y the second).
const QString gradientLocationsKey = QStringLiteral("locations");

} // namespace

QBrush GradientLayer::brush(double localTime) const
{
    const QRectF box = bounds();
    const QPointF start = presentationPoint(gradientStartPointKey, startPoint, localTime);
    const QPointF end = presentationPoint(gradientEndPointKey, endPoint, localTime);
    auto toBounds = [&](const QPointF& unit) {
        return QPointF(box.x() + unit.x() * box.width(), box.y() + unit.y() * box.height());
    };
    QGradientStops stops;
    const std::size_t count = colors.size();
    // Starts from the stored locations; a pair is replaced by its animated value, other counts are
    // used as stored.
    std::vector<double> shownLocations = locations;
    if (shownLocations.size() == 2) {
        const QPointF pair
            = presentationPoint(gradientLocationsKey, QPointF(shownLocations[0], shownLocations[1]), localTime);
        shownLocations = { pair.x(), pair.y() };
    }
    for (std::size_t index = 0; index < count; ++index) {
        // Three colours without matching locations land at 0, 0.5 and 1. The count test keeps a
        // single colour from dividing by zero.
        const double at = shownLocations.size() == count ? shownLocations[index]
            : count > 1                                  ? static_cast<double>(index) / static_cast<double>(count - 1)
                                                         : 0.0;
        // Qt refuses stops outside 0 to 1, which an animated location could reach.
        stops.append({ std::clamp(at, 0.0, 1.0), colors[index] });
    }
    if (type == Type::axial) {
        QLinearGradient gradient(toBounds(start), toBounds(end));
        gradient.setStops(stops);
        return QBrush(gradient);
    }
    const QPointF centre = toBounds(start);
    const QPointF edge = toBounds(end);
    const double radiusX = std::abs(edge.x() - centre.x());
    const double radiusY = std::abs(edge.y() - centre.y());
    // A radial gradient is round, so it is made as a unit circle at the origin and the brush
    // transform stretches it into the ellipse.
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setStops(stops);
    QBrush result(gradient);
    // A zero radius would make the transform impossible to invert, so the area takes the last
    // colour, the one beyond the ellipse's edge.
    if (radiusX > 0 && radiusY > 0)
        result.setTransform(QTransform::fromTranslate(centre.x(), centre.y()).scale(radiusX, radiusY));
    else
        result = QBrush(count ? colors.back() : QColor(Qt::transparent));
    return result;
}

void GradientLayer::paintContent(QPainter& painter, double localTime) const
{
    // A Qt gradient without stops runs from black to white, so a layer without colours must stop
    // here.
    if (colors.empty() || bounds().isEmpty())
        return;
    painter.fillRect(bounds(), brush(localTime));
}
