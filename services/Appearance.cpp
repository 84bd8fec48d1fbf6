#include "services/Appearance.h"

#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QDebug>
#include <QGuiApplication>

namespace {

QColor rgb(double red, double green, double blue, double alpha = 1.0)
{
    return fromRGB(red, green, blue, alpha);
}

// The desktop's palette as Qt made it, taken before the first skin replaces the application's.
QPalette desktopPalette()
{
    static const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    return palette;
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
    m_lightColors = {
        { QStringLiteral("rowColor"), rgb(0.95, 0.95, 0.95, 0.8) },
        { QStringLiteral("rowBorder"), systemColor(S::lightGray, Skin::light) },
        { QStringLiteral("transparantBackgroundColor"), rgb(1, 1, 1, 0.8) },
    };
    m_darkColors = {
        { QStringLiteral("transparantBackgroundColor"), rgb(0, 0, 0, 0.8) },
    };
    m_systemPalette = desktopPalette();
    resolveColorTables();
    applySkin();
}

void Appearance::resolveColorTables()
{
    m_lightRGB = resolve(Skin::light, m_lightColors);
    m_darkRGB = resolve(Skin::dark, m_darkColors);
    // Kept at full precision, unlike the other resolved colours.
    m_darkRGB.insert(
        QStringLiteral("rowColor"), withAlpha(systemColor(SystemColor::alternatingContentBackground, Skin::dark), 0.8));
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
    case SystemColor::alternatingContentBackground:
        return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    }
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
        quantised.setAlphaF(color.alphaF());
        table.insert(it.key(), quantised);
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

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

QString Appearance::localizedName(Skin skin)
{
    return skin == Skin::light ? localized("Light", "Light skin") : localized("Dark", "Dark skin");
}

Appearance::Skin Appearance::skinFromDisplayText(const QString& text)
{
    return text == localized("Light", "Light skin") ? Skin::light : Skin::dark;
}

QPalette Appearance::paletteOf(Skin skin)
{
    const bool dark = skin == Skin::dark;
    const QColor window = systemColor(SystemColor::windowBackground, skin);
    const QColor base = systemColor(SystemColor::textBackground, skin);
    QColor text = systemColor(SystemColor::text, skin);
    text.setAlpha(255);
    const QColor button = dark ? QColor(0x46, 0x46, 0x46) : QColor(0xF6, 0xF6, 0xF6);
    const QColor highlight = dark ? QColor(0x0A, 0x5F, 0xC2) : QColor(0x26, 0x82, 0xD1);
    const QColor disabledText = dark ? QColor(0x80, 0x80, 0x80) : QColor(0xA0, 0xA0, 0xA0);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x28, 0x28, 0x28) : QColor(0xF4, 0xF5, 0xF5));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, highlight.lighter(dark ? 150 : 100));
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, QColor(Qt::black));
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

bool Appearance::systemIsDark() const
{
    return m_systemPalette.color(QPalette::Window).lightnessF()
        < m_systemPalette.color(QPalette::WindowText).lightnessF();
}

void Appearance::refreshSystemPalette()
{
    if (!qGuiApp)
        return;
    // An empty palette gives the application the desktop's palette back for a moment.
    QGuiApplication::setPalette(QPalette());
    m_systemPalette = QGuiApplication::palette();
}

void Appearance::applySkin()
{
    applySkin(Preferences::getString(PreferenceIdentifier::General::skin, QString()));
}

void Appearance::applySkin(const QString& settingText)
{
    if (settingText == QLatin1String("Light"))
        m_skin = Skin::light;
    else if (settingText == QLatin1String(systemPreferencesSkin))
        m_skin = systemIsDark() ? Skin::dark : Skin::light;
    else
        m_skin = Skin::dark;
    m_appearance = paletteOf(m_skin);
    if (qGuiApp)
        QGuiApplication::setPalette(*m_appearance);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::appearanceSkinChange), this);
}

QColor Appearance::color(const QString& name) const
{
    const auto& table = m_skin == Skin::dark ? m_darkRGB : m_lightRGB;
    const auto it = table.constFind(name);
    if (it != table.constEnd())
        return *it;
    // The plain system log, not the diagnostic log.
    qWarning().noquote() << QStringLiteral("Unknown color used for Appearance!! Add type ") + name
            + QStringLiteral(" to Appearance class to fix this issue");
    return QColor(Qt::yellow);
}

QColor Appearance::transparentBackground()
{
    return shared().color(QStringLiteral("transparantBackgroundColor"));
}
