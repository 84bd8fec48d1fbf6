#pragma once

#include <QString>

// The size class of a title slide's body text: the slide width divided by 50, 40 or 30.
enum class PlaylistTitleSlideFontSize { Small, Medium, Large };

// "small", "medium" or "large"; anything else is Medium.
inline PlaylistTitleSlideFontSize titleSlideFontSize(const QString& raw)
{
    if (raw == QLatin1String("small"))
        return PlaylistTitleSlideFontSize::Small;
    if (raw == QLatin1String("large"))
        return PlaylistTitleSlideFontSize::Large;
    return PlaylistTitleSlideFontSize::Medium;
}

inline bool isTitleSlideFontSize(const QString& raw)
{
    return raw == QLatin1String("small") || raw == QLatin1String("medium") || raw == QLatin1String("large");
}

inline double titleSlideFontDivisor(PlaylistTitleSlideFontSize size)
{
    switch (size) {
    case PlaylistTitleSlideFontSize::Small:
        return 50;
    case PlaylistTitleSlideFontSize::Large:
        return 30;
    case PlaylistTitleSlideFontSize::Medium:
        break;
    }
    return 40;
}
