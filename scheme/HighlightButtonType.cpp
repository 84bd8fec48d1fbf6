/*
 * Translates a button kind to and from text, with one pair of functions for the fixed English
 * names and one for the names in the user's language, and picks the kind's icon. Both readers
 * search by calling the matching writer, so the two directions cannot drift apart.
 */
#include "scheme/HighlightButtonType.h"

#include "platform/Localized.h"

QString storedName(HighlightButtonType type)
{
    switch (type) {
    case HighlightButtonType::Highlight:
        return QStringLiteral("Highlight");
    case HighlightButtonType::Event:
        return QStringLiteral("Event");
    case HighlightButtonType::TimedEvent:
        return QStringLiteral("Timed Event");
    case HighlightButtonType::Visual:
        return QStringLiteral("Visual");
    case HighlightButtonType::Toggle:
        return QStringLiteral("Toggle");
    }
    // Reached only by a number outside the enum cast to this type; it reads as Visual, like an
    // unknown name does.
    return QStringLiteral("Visual");
}

HighlightButtonType highlightButtonTypeFromStoredName(const QString& name)
{
    // Visual is left out because it is the fallback below. The match is exact, so "timed event" in
    // lower case gives Visual.
    for (HighlightButtonType type : { HighlightButtonType::Event, HighlightButtonType::TimedEvent,
             HighlightButtonType::Highlight, HighlightButtonType::Toggle }) {
        if (name == storedName(type))
            return type;
    }
    return HighlightButtonType::Visual;
}

QString localizedTypeName(HighlightButtonType type)
{
    switch (type) {
    case HighlightButtonType::Highlight:
        return localized("Highlight", "Highlight type. Name for a highlight button.");
    case HighlightButtonType::Event:
        return localized("Event", "Highlight type. Name for a highlight button.");
    case HighlightButtonType::TimedEvent:
        return localized("Timed Event", "Highlight type. Name for a highlight button.");
    case HighlightButtonType::Visual:
        return localized("Visual", "Highlight type. Name for a highlight button.");
    case HighlightButtonType::Toggle:
        return localized("Toggle", "Highlight type. Name for a highlight button.");
    }
    return localized("Visual", "Highlight type. Name for a highlight button.");
}

HighlightButtonType highlightButtonTypeFromLocalizedName(const QString& name)
{
    // If a translation gives two kinds the same word, the first in this list wins. The text must
    // come from the language that is active now.
    for (HighlightButtonType type : { HighlightButtonType::Event, HighlightButtonType::TimedEvent,
             HighlightButtonType::Highlight, HighlightButtonType::Toggle }) {
        if (name == localizedTypeName(type))
            return type;
    }
    return HighlightButtonType::Visual;
}

QString typeIconName(HighlightButtonType type)
{
    switch (type) {
    case HighlightButtonType::Highlight:
        return QStringLiteral("bolt.fill");
    case HighlightButtonType::Event:
        return QStringLiteral("tag");
    case HighlightButtonType::TimedEvent:
        return QStringLiteral("clock");
    case HighlightButtonType::Visual:
        return QStringLiteral("photo");
    case HighlightButtonType::Toggle:
        return QStringLiteral("arrow.2.squarepath");
    }
    return QStringLiteral("photo");
}
