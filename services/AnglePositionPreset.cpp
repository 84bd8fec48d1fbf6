#include "services/AnglePositionPreset.h"

#include "services/RectExtensions.h"
#include "services/VariantExtensions.h"

#include <cmath>
#include <limits>

namespace {

std::optional<qint16> positionInt16(const QVariant& value)
{
    if (!isNumberValue(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < std::numeric_limits<qint16>::min()
        || number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(number);
}

// The shortest decimal text, with ".0" for whole numbers.
QString positionFloatText(float value)
{
    QString text = QString::number(double(value), 'g', std::numeric_limits<float>::max_digits10);
    // Shortest round-trip form of the float.
    for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits) {
        const QString candidate = QString::number(double(value), 'g', digits);
        if (candidate.toFloat() == value) {
            text = candidate;
            break;
        }
    }
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

AnglePositionPreset AnglePositionPreset::make(qint16 angle, bool audio, const QPointF& point)
{
    AnglePositionPreset position;
    position.angle = angle;
    position.audio = audio;
    position.rect = QRectF(point.x(), point.y(), fullWidth, fullHeight);
    position.scale = 1;
    return position;
}

std::optional<AnglePositionPreset> AnglePositionPreset::fromDictionary(const QVariantMap& dictionary)
{
    const QVariant x = dictionary.value(QStringLiteral("x"));
    const QVariant y = dictionary.value(QStringLiteral("y"));
    const QVariant rect = dictionary.value(QStringLiteral("rect"));
    const QVariant audio = dictionary.value(QStringLiteral("audio"));
    const QVariant scale = dictionary.value(QStringLiteral("scale"));
    if (!isNumberValue(x) || !isNumberValue(y) || !isNumberValue(scale) || audio.typeId() != QMetaType::Bool
        || rect.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const auto angle = positionInt16(dictionary.value(QStringLiteral("angle")));
    const auto zIndex = positionInt16(dictionary.value(QStringLiteral("zIndex")));
    const auto frame = rectFromDictionary(rect.toMap());
    if (!angle || !zIndex || !frame)
        return std::nullopt;
    AnglePositionPreset position;
    position.x = float(x.toDouble());
    position.y = float(y.toDouble());
    position.rect = *frame;
    position.audio = audio.toBool();
    position.scale = float(scale.toDouble());
    position.angle = *angle;
    position.zIndex = *zIndex;
    return position;
}

QVariantMap AnglePositionPreset::dictionaryRepresentation() const
{
    return { { QStringLiteral("x"), double(x) }, { QStringLiteral("y"), double(y) },
        { QStringLiteral("rect"), safeDictionary(rectValue()) }, { QStringLiteral("audio"), audio },
        { QStringLiteral("angle"), int(angle) }, { QStringLiteral("scale"), double(scale) },
        { QStringLiteral("zIndex"), int(zIndex) } };
}

void AnglePositionPreset::selectAngle(const QVariant& representedObject)
{
    if (const auto number = positionInt16(representedObject))
        angle = *number;
}

void AnglePositionPreset::changeScale(const QVariant& representedObject)
{
    if (!isNumberValue(representedObject))
        return;
    const float s = representedObject.toFloat();
    const QRectF current = rectValue();
    scale = s;
    rect = QRectF(current.x(), current.y(), double(float(fullWidth) * s), double(float(fullHeight) * s));
}

QString AnglePositionPreset::debugDescription() const
{
    return QStringLiteral("angle: %1, x: %2, y: %3, scale: %4, audio: %5")
        .arg(angle)
        .arg(positionFloatText(x), positionFloatText(y), positionFloatText(scale), audio ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}
