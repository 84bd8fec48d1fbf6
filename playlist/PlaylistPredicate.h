#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class PlaylistHighlight;

// A filter over playlist items: conditions on the name, the comment, the start, the end or the events (true when
// the name of any untimed event satisfies it; an item without untimed events never does), all of which or any of which must hold. Values compare as the outline's filter
// sheet sets them: texts without regard to case, times as seconds. Equal predicates filter alike, so setting an
// equal one again changes nothing.
struct PlaylistPredicate {
    enum class Key { name, comment, start, end, events };
    enum class Operator { contains, equals, beginsWith, lessThan, greaterThan };
    struct Condition {
        Key key = Key::name;
        Operator op = Operator::contains;
        QVariant value;
        bool operator==(const Condition&) const = default;
    };

    std::vector<Condition> conditions;
    // All conditions (true) or any of them (false).
    bool matchAll = true;

    bool evaluate(const PlaylistHighlight& item) const;
    bool operator==(const PlaylistPredicate&) const = default;
};
