#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A colour variable of a board: a named colour that buttons and states use instead of a fixed one. Buttons and
// states share the variable object; the scheme file refers to it by name.
class HighlightVariableColor {
public:
    explicit HighlightVariableColor(QString name, std::optional<QColor> replacementColor = std::nullopt,
        std::optional<QColor> buildColor = std::nullopt)
        : m_name(std::move(name))
        , m_replacementColor(std::move(replacementColor))
        , m_buildColor(std::move(buildColor))
    {
    }

    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    const std::optional<QColor>& replacementColor() const { return m_replacementColor; }
    void setReplacementColor(std::optional<QColor> color) { m_replacementColor = std::move(color); }
    const std::optional<QColor>& buildColor() const { return m_buildColor; }
    void setBuildColor(std::optional<QColor> color) { m_buildColor = std::move(color); }

    // The replacement colour, else the build colour, else yellow.
    QColor effectiveColor() const
    {
        if (m_replacementColor)
            return *m_replacementColor;
        if (m_buildColor)
            return *m_buildColor;
        return QColor::fromRgbF(1, 1, 0);
    }

private:
    QString m_name;
    std::optional<QColor> m_replacementColor;
    std::optional<QColor> m_buildColor;
};
