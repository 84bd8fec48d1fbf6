#include "drawing/AnimatedDrawing.h"

#include "services/VariantExtensions.h"

#include <QMetaType>

#include <algorithm>

namespace {

const QString timeKey = QStringLiteral("time");

} // namespace

void AnimatedDrawing::remove(const QUuid& drawing)
{
    const auto holds = [&](const std::shared_ptr<AnimatedDrawingObject>& object) {
        return object
            && std::any_of(object->keyframes.begin(), object->keyframes.end(), [&](const QVariantMap& keyframe) {
                   return QUuid::fromString(keyframe.value(QStringLiteral("uniqueID")).toString()) == drawing;
               });
    };
    objects.erase(std::remove_if(objects.begin(), objects.end(), holds), objects.end());
}

std::optional<QVariantList> AnimatedDrawing::dictionaries() const
{
    QVariantList result;
    result.reserve(static_cast<qsizetype>(objects.size()));
    for (const auto& object : objects) {
        if (!object || object->keyframes.empty())
            return std::nullopt;
        result.append(QVariant(object->dictionaries()));
    }
    return result;
}

std::shared_ptr<AnimatedDrawing> AnimatedDrawing::fromDictionaries(const QVariantList& dictionaries)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->objects.reserve(static_cast<std::size_t>(dictionaries.size()));
    for (const auto& element : dictionaries) {
        if (element.metaType().id() != QMetaType::QVariantList)
            return nullptr;
        auto object = AnimatedDrawingObject::fromDictionaries(element.toList());
        if (!object)
            return nullptr;
        drawing->objects.push_back(std::move(object));
    }
    return drawing;
}

std::optional<StillFrameList> AnimatedDrawing::retime(
    const std::optional<StillFrameList>& stillFrames, double startShift, double endShift, double length)
{
    for (const auto& object : objects) {
        for (auto& keyframe : object->keyframes) {
            const QVariant time = keyframe.value(timeKey);
            if (isNumberValue(time))
                keyframe.insert(timeKey, time.toDouble() + startShift);
        }
    }
    if (!stillFrames)
        return std::nullopt;
    const double newLength = length + startShift - endShift;
    const MediaTime shift = MediaTime::fromSeconds(startShift, StillFrameTimeRange::timescale);
    StillFrameList kept;
    for (const auto& frame : *stillFrames) {
        if (!frame)
            continue;
        const MediaTime start = frame->start + shift;
        const double seconds = start.seconds();
        if (seconds < 0 || seconds > newLength)
            continue;
        frame->start = start;
        kept.push_back(frame);
    }
    return kept;
}
