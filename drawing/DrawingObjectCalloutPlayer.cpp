/*
 * Keeps the colour, box, opacity and glow strength of a highlighted player and moves them between
 * tool preferences, stored dictionaries and animation steps. Later changes of the glow go through
 * setGlowIntensity, which redraws only when the value differs, while the factory writes the field
 * directly before ending the initialization. The fallback glow depends on the source: 30 for a
 * dictionary without one, 15 for missing preferences.
 */
#include "drawing/DrawingObjectCalloutPlayer.h"

#include "drawing/DrawingObjectDictionary.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

std::shared_ptr<DrawingObjectCalloutPlayer> DrawingObjectCalloutPlayer::make()
{
    return std::shared_ptr<DrawingObjectCalloutPlayer>(new DrawingObjectCalloutPlayer);
}

std::shared_ptr<DrawingObjectCalloutPlayer> DrawingObjectCalloutPlayer::make(
    const QColor& color, const QRectF& rect, double alpha, double glowIntensity)
{
    std::shared_ptr<DrawingObjectCalloutPlayer> player(new DrawingObjectCalloutPlayer);
    player->setRect(rect);
    player->color = color;
    player->alpha = alpha;
    player->m_glowIntensity = glowIntensity;
    player->finishInitialization();
    return player;
}

std::shared_ptr<DrawingObjectCalloutPlayer> DrawingObjectCalloutPlayer::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    return make(common.color, common.rect, common.alpha,
        DrawingObjectDictionary::numberOr(dictionary, "glowIntensity", 30));
}

void DrawingObjectCalloutPlayer::setGlowIntensity(double value)
{
    if (value == m_glowIntensity)
        return;
    m_glowIntensity = value;
    updateLayers(true);
}

void DrawingObjectCalloutPlayer::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::CalloutPlayer;
    const QVariant storedColor = Preferences::get(QLatin1String(Keys::DrawingToolCalloutPlayerColorV2), QVariant());
    // The type is checked first because QVariant would also convert a text to a colour. Without a
    // stored colour the present one stays.
    if (storedColor.metaType().id() == QMetaType::QColor && storedColor.value<QColor>() != color) {
        color = storedColor.value<QColor>();
        updateLayers(true);
    }
    // Accepts only real numbers: toFloat would also turn the text "0.5" into 0.5 and true into 1,
    // so both types are ruled out and give the fallback. Values pass through single precision, so
    // a stored 0.3 comes back as about 0.30000001.
    const auto single = [](const char* key, double missing) {
        const QVariant stored = Preferences::get(QLatin1String(key), QVariant());
        bool isNumber = false;
        const float value = stored.toFloat(&isNumber);
        const bool number
            = isNumber && stored.metaType().id() != QMetaType::QString && stored.metaType().id() != QMetaType::Bool;
        return number ? double(value) : missing;
    };
    const double nextAlpha = single(Keys::DrawingToolCalloutPlayerAlphaV2, 0);
    if (nextAlpha != alpha) {
        alpha = nextAlpha;
        updateLayers(true);
    }
    setGlowIntensity(single(Keys::DrawingToolCalloutPlayerGlowIntensityV2, 15));
}

QVariantMap DrawingObjectCalloutPlayer::dictionary() const
{
    QVariantMap result = DrawingObject::dictionary();
    result.insert(QStringLiteral("glowIntensity"), DrawingObjectDictionary::number(m_glowIntensity));
    return result;
}

void DrawingObjectCalloutPlayer::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const auto* a = dynamic_cast<const DrawingObjectCalloutPlayer*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectCalloutPlayer*>(&to);
    // Both ends must be of this kind; otherwise the object is left as it was, base values
    // included.
    if (!a || !b)
        return;
    setGlowIntensity(interpolateValue(a->m_glowIntensity, b->m_glowIntensity, fraction));
    DrawingObject::interpolate(from, to, fraction);
}
