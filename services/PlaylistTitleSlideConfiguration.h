#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

// The stored style of a title slide. Pictures are kept as their encoded bytes.
struct PlaylistTitleSlideConfiguration {
    qint64 id = 0; // row of the store; 0 until inserted
    std::optional<QColor> backgroundColor;
    std::optional<QColor> titleColor;
    std::optional<QColor> subtitleColor;
    std::optional<QColor> textColor;
    QByteArray backgroundImage;
    QByteArray logo;
    QString font;
    float marginLeft = 0;
    float marginRight = 0;
    float marginTop = 0;
    float marginBottom = 0;
    QString textFontSize;
    QString logoPosition;

    bool operator==(const PlaylistTitleSlideConfiguration&) const = default;
};
