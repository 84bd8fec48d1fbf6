#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>
#include <variant>

// The skin service: named colours of the dark and the light skin. One shared instance; main thread.
class Appearance {
public:
    enum class Skin {
        dark,
        light,
    };

    // The desktop's appearance-dependent colours; each skin resolves them to fixed values.
    enum class SystemColor {
        windowBackground,
        textBackground,
        text,
        lightGray,
    };
    struct SystemColorEntry {
        SystemColor color;
        double alpha = 1.0;
    };
    using ColorEntry = std::variant<QColor, SystemColorEntry>;

    // Made on first use with the skin of the setting "skin".
    static Appearance& shared();

    // "Dark" or "Light"; nothing for any other text.
    static std::optional<Skin> skinFromText(const QString& text);
    static QString textOf(Skin skin);

    Skin skin() const { return m_skin; }
    void setSkin(Skin skin) { m_skin = skin; }
    // Takes the skin from its text form (the setting "skin"); an unknown text leaves the skin as it is.
    void applySkinPreference(const QString& text);

    // The colour of that name in the current skin; yellow, and a log line, for an unknown name.
    QColor color(const QString& name) const;
    // The skin's "transparantBackgroundColor".
    static QColor transparentBackground();

    const QColor orange = QColor::fromRgbF(0.98f, 0.32f, 0.12f, 1.0f);
    const QColor purple = QColor::fromRgbF(0.29f, 0.19f, 0.51f, 1.0f);
    const QHash<QString, ColorEntry>& colors() const { return m_colors; }
    const QHash<QString, QColor>& lightColors() const { return m_lightColors; }
    const QHash<QString, QColor>& darkColors() const { return m_darkColors; }
    const QHash<QString, QColor>& darkRGB() const { return m_darkRGB; }
    const QHash<QString, QColor>& lightRGB() const { return m_lightRGB; }

    // The fixed value of a system colour under the light or the dark desktop appearance.
    static QColor systemColor(SystemColor color, Skin appearance);

    Appearance();

private:
    QHash<QString, QColor> resolve(Skin appearance, const QHash<QString, QColor>& overrides) const;

    Skin m_skin = Skin::dark;
    QHash<QString, ColorEntry> m_colors;
    QHash<QString, QColor> m_lightColors;
    QHash<QString, QColor> m_darkColors;
    QHash<QString, QColor> m_darkRGB;
    QHash<QString, QColor> m_lightRGB;
};
