/*
 * Decides whether an item passes a filter by testing its conditions in order and stopping at the
 * first that settles the answer. Each condition picks one field of the item and hands it to either
 * the text or the time comparison, which interprets the operator and converts the stored value.
 */
#include "playlist/PlaylistPredicate.h"

#include "playlist/PlaylistHighlight.h"

namespace {

bool textSatisfies(const QString& text, PlaylistPredicate::Operator op, const QVariant& value)
{
    const QString wanted = value.toString();
    switch (op) {
    case PlaylistPredicate::Operator::contains:
        return text.contains(wanted, Qt::CaseInsensitive);
    case PlaylistPredicate::Operator::equals:
        return text.compare(wanted, Qt::CaseInsensitive) == 0;
    case PlaylistPredicate::Operator::beginsWith:
        return text.startsWith(wanted, Qt::CaseInsensitive);
    // Ordering ignores case as well, so "alpha" comes before "Beta" although 'B' has the lower
    // character code.
    case PlaylistPredicate::Operator::lessThan:
        return text.compare(wanted, Qt::CaseInsensitive) < 0;
    case PlaylistPredicate::Operator::greaterThan:
        return text.compare(wanted, Qt::CaseInsensitive) > 0;
    }
    return false;
}

bool timeSatisfies(double time, PlaylistPredicate::Operator op, const QVariant& value)
{
    bool ok = false;
    // A value that does not convert to a number fails under every operator: the text "12.5" is
    // usable, "abc" is not.
    const double wanted = value.toDouble(&ok);
    if (!ok)
        return false;
    switch (op) {
    case PlaylistPredicate::Operator::equals:
        return time == wanted;
    case PlaylistPredicate::Operator::lessThan:
        return time < wanted;
    case PlaylistPredicate::Operator::greaterThan:
        return time > wanted;
    // contains and beginsWith have no meaning for a time and never hold.
    default:
        return false;
    }
}

bool conditionHolds(const PlaylistHighlight& item, const PlaylistPredicate::Condition& condition)
{
    switch (condition.key) {
    case PlaylistPredicate::Key::name:
        return textSatisfies(item.name(), condition.op, condition.value);
    case PlaylistPredicate::Key::comment:
        // An item without a comment fails whatever the operator is.
        return item.comment() && textSatisfies(*item.comment(), condition.op, condition.value);
    case PlaylistPredicate::Key::start:
        return timeSatisfies(item.start(), condition.op, condition.value);
    case PlaylistPredicate::Key::end:
        return timeSatisfies(item.end(), condition.op, condition.value);
    case PlaylistPredicate::Key::events:
        // Only the untimed events: timed ones are moments inside the clip, not what the item is about.
        for (const QString& name : item.event()) {
            if (textSatisfies(name, condition.op, condition.value))
                return true;
        }
        return false;
    }
    return false;
}

} // namespace

bool PlaylistPredicate::evaluate(const PlaylistHighlight& item) const
{
    for (const Condition& condition : conditions) {
        const bool holds = conditionHolds(item, condition);
        if (matchAll && !holds)
            return false;
        if (!matchAll && holds)
            return true;
    }
    // Reached when no condition settled the answer: under matchAll all of them held, otherwise
    // none did. An empty list therefore passes each item under matchAll and no item in the other
    // mode.
    return matchAll;
}
