/*
 * Builds one finished colour table for each skin and answers look-ups by name from the table of
 * the current skin. The constructor fills the shared entries and each skin's overrides, then
 * resolves both tables once. Changing the skin afterwards only switches the table that color()
 * reads, so a colour fetched earlier keeps its old value until it is asked for again.
 */
#include "app/Appearance.h"

#include "app/preferences/PreferenceIdentifier.h"
#include "services/ColorExtensions.h"
#include "services/Logging.h"
#include "services/Preferences.h"

namespace {

QColor rgb(double red, double green, double blue, double alpha = 1.0)
{
    return fromRGB(red, green, blue, alpha);
}

} // namespace

Appearance& Appearance::shared()
{
    static Appearance instance;
    return instance;
}

Appearance::Appearance()
{
    using S = SystemColor;
    // Entries common to both skins. A fixed colour is the same in either; a SystemColorEntry gets
    // its value per skin in resolve().
    m_colors = {
        { QStringLiteral("rowColor"), SystemColorEntry { S::windowBackground, 0.8 } },
        { QStringLiteral("rowBorder"), SystemColorEntry { S::textBackground } },
        { QStringLiteral("textColor"), SystemColorEntry { S::text } },
        { QStringLiteral("timeMarkers"), SystemColorEntry { S::text } },
        { QStringLiteral("lightGreen"), rgb(0.5, 0.85, 0.3) },
        { QStringLiteral("darkGreen"), rgb(0.2, 0.54, 0.1) },
        { QStringLiteral("lightRed"), rgb(1, 0, 0) },
        { QStringLiteral("darkRed"), rgb(0.47, 0.17, 0.22) },
        { QStringLiteral("lightOrange"), rgb(0.96, 0.81, 0.12) },
        { QStringLiteral("darkOrange"), rgb(1, 0.42, 0) },
        { QStringLiteral("lightBlue"), rgb(0.15, 0.51, 0.82) },
        { QStringLiteral("AngleRowBackground"), SystemColorEntry { S::windowBackground } },
        { QStringLiteral("AngleVideoBackground"), rgb(1, 0.42, 0) },
        { QStringLiteral("AngleVideoText"), SystemColorEntry { S::text } },
    };
    // Overrides replace a common entry or add a name. In the light skin rowColor becomes a 0.95
    // grey, while the dark skin keeps the window background at 0.8 alpha. A name missing from
    // m_colors, such as transparantBackgroundColor, must stand in both override tables or one skin
    // will not know it.
    m_lightColors = {
        { QStringLiteral("rowColor"), rgb(0.95, 0.95, 0.95, 0.8) },
        { QStringLiteral("rowBorder"), systemColor(S::lightGray, Skin::light) },
        { QStringLiteral("transparantBackgroundColor"), rgb(1, 1, 1, 0.8) },
    };
    m_darkColors = {
        { QStringLiteral("transparantBackgroundColor"), rgb(0, 0, 0, 0.8) },
    };
    // Both calls read m_colors, so they must come after it is filled.
    m_lightRGB = resolve(Skin::light, m_lightColors);
    m_darkRGB = resolve(Skin::dark, m_darkColors);
    // Without a stored setting the skin is dark; a stored text that is not recognised also leaves
    // the dark initial value of m_skin.
    applySkinPreference(Preferences::getString(PreferenceIdentifier::General::skin, QStringLiteral("Dark")));
}

QColor Appearance::systemColor(SystemColor color, Skin appearance)
{
    const bool dark = appearance == Skin::dark;
    switch (color) {
    case SystemColor::windowBackground:
        return dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
    case SystemColor::textBackground:
        return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    case SystemColor::text:
        return dark ? QColor(0xFF, 0xFF, 0xFF, 0xD9) : QColor(0x00, 0x00, 0x00, 0xD9);
    case SystemColor::lightGray:
        return QColor(0xAA, 0xAA, 0xAA);
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return QColor(Qt::black);
}

QHash<QString, QColor> Appearance::resolve(Skin appearance, const QHash<QString, QColor>& overrides) const
{
    QHash<QString, QColor> table;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        QColor color = std::visit(
            [appearance](const auto& entry) -> QColor {
                if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, QColor>)
                    return entry;
                else
                    return withAlpha(systemColor(entry.color, appearance), entry.alpha);
            },
            it.value());
        // Fixed colours keep 8 bits per channel, as their text form does.
        QColor quantised = fromHex(hexString(color)).value_or(QColor(Qt::black));
        // The alpha is taken from the colour before its trip through text, so the 0.8 of rowColor
        // survives whatever the text form carries.
        quantised.setAlphaF(color.alphaF());
        table.insert(it.key(), quantised);
    }
    // Inserted last, because QHash::insert replaces the value of an existing key. Overrides skip
    // the 8-bit step above and keep their values as given.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

// The match is exact and case-sensitive: "dark" gives nothing. The two accepted texts are those
// textOf() writes, so a skin survives the way there and back.
std::optional<Appearance::Skin> Appearance::skinFromText(const QString& text)
{
    if (text == QLatin1String("Dark"))
        return Skin::dark;
    if (text == QLatin1String("Light"))
        return Skin::light;
    return std::nullopt;
}

QString Appearance::textOf(Skin skin)
{
    return skin == Skin::dark ? QStringLiteral("Dark") : QStringLiteral("Light");
}

void Appearance::applySkinPreference(const QString& text)
{
    if (const auto skin = skinFromText(text))
        m_skin = *skin;
}

// Names are case-sensitive keys. An unknown one does not stop the caller, which goes on with a
// usable colour.
QColor Appearance::color(const QString& name) const
{
    const auto& table = m_skin == Skin::dark ? m_darkRGB : m_lightRGB;
    const auto it = table.constFind(name);
    if (it != table.constEnd())
        return *it;
    logInternal(QStringLiteral("Unknown color used for Appearance!! Add type ") + name
            + QStringLiteral(" to Appearance class to fix this issue"),
        QStringLiteral("Appearance.color"));
    return QColor(Qt::yellow);
}

QColor Appearance::transparentBackground()
{
    // The key must keep this spelling, which both override tables use. It gives white at 0.8 alpha
    // in the light skin and black at 0.8 in the dark one.
    return shared().color(QStringLiteral("transparantBackgroundColor"));
}
