#pragma once

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>

#include <optional>
#include <variant>

// The skin service: the current skin, its palette (which windows and alerts take) and the named colours of the
// dark and the light skin. applySkin follows the setting "skin" ("Dark", "Light" or "System preferences") and
// posts "AppearanceSkinChange" with this object as sender on every call. One shared instance; main thread.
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
        alternatingContentBackground,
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
    // "Dark" or "Light" in the interface language.
    static QString localizedName(Skin skin);
    // The localised "Light" gives light, any other text dark.
    static Skin skinFromDisplayText(const QString& text);

    // The setting's text that follows the desktop's light or dark mode.
    static constexpr const char* systemPreferencesSkin = "System preferences";

    Skin skin() const { return m_skin; }
    // The palette of the current skin; nothing until a skin was applied.
    const std::optional<QPalette>& appearance() const { return m_appearance; }
    static QPalette paletteOf(Skin skin);

    // Reads the setting "skin" and applies it.
    void applySkin();
    // Applies a value of the setting "skin": "Light" is light, "System preferences" follows the desktop,
    // anything else is dark. Makes the skin's palette the application's and posts "AppearanceSkinChange".
    void applySkin(const QString& settingText);

    // The desktop's own palette, as Qt had it before a skin replaced the application's; "System preferences"
    // takes the desktop's mode from it.
    const QPalette& systemPalette() const { return m_systemPalette; }
    void setSystemPalette(const QPalette& palette) { m_systemPalette = palette; }
    // Reads the desktop's palette again after the desktop's theme changed (call applySkin afterwards).
    void refreshSystemPalette();
    bool systemIsDark() const;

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

    // Builds the tables and applies the setting "skin".
    Appearance();

private:
    void resolveColorTables();
    QHash<QString, QColor> resolve(Skin appearance, const QHash<QString, QColor>& overrides) const;

    Skin m_skin = Skin::dark;
    std::optional<QPalette> m_appearance;
    QPalette m_systemPalette;
    QHash<QString, ColorEntry> m_colors;
    QHash<QString, QColor> m_lightColors;
    QHash<QString, QColor> m_darkColors;
    QHash<QString, QColor> m_darkRGB;
    QHash<QString, QColor> m_lightRGB;
};
