#pragma once

#include <QString>

#include <optional>

// The English names of the event types and qualifiers of the football events feed, which numbers them only. Pure
// look-ups, any thread; a number the feed's tables do not list (0 and negative numbers among them) has no name.
class OptaSoccerEvents {
public:
    static std::optional<QString> name(int number);
};

class OptaSoccerQualifiers {
public:
    static std::optional<QString> name(int number);
};

std::optional<QString> optaSoccerEventName(int number);
std::optional<QString> optaSoccerQualifierName(int number);
