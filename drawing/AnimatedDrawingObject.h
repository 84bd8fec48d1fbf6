#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// One drawn object animated over a clip: its keyframes, each the dictionary form of a drawing object. A keyframe's
// "time" is seconds from the start of the clip.
class AnimatedDrawingObject {
public:
    std::vector<QVariantMap> keyframes;

    QVariantList dictionaries() const;
    // Nothing for an empty list or one holding anything but dictionaries.
    static std::shared_ptr<AnimatedDrawingObject> fromDictionaries(const QVariantList& dictionaries);
};
