/*
 * Keeps the query and the options of a search and tests or rewrites text against them, without
 * touching a model. Starting and stopping set the state first and then tell the delegate, which
 * can read it back from the object it is handed. A replace-all goes another way: it names its
 * query through confirmStart, which leaves the search state and the delegate alone, and then works
 * on single texts with the replace methods.
 */
#include "timeline/SearchReplace.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/SearchReplaceDelegate.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

SearchReplace::SearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : m_delegate(std::move(delegate))
{
    using Options = PreferenceIdentifier::SearchReplace;
    // Only the start values come from the settings; the setters change this object alone and write
    // nothing back.
    m_ignoreCase = Preferences::getBool(Options::SearchReplaceOptionsIgnoreCase, true);
    m_fullWordMatch = Preferences::getBool(Options::SearchReplaceOptionsFullWordMatch, false);
    m_onlyInSelection = Preferences::getBool(Options::SearchReplaceOptionsOnlyInSelection, false);
}

void SearchReplace::search(const QString& query)
{
    if (query.isEmpty()) {
        stop();
        return;
    }
    m_searching = true;
    m_searchString = query;
    tellDelegate();
}

void SearchReplace::stop()
{
    m_searching = false;
    m_searchString.reset();
    tellDelegate();
}

bool SearchReplace::matches(const QString& text) const
{
    if (!m_searchString)
        return false;
    // Case-insensitive comparison instead of lower-cased copies: the filter runs on every read of the rows.
    const Qt::CaseSensitivity sensitivity = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With "goal" and ignoreCase, "Goal kick" matches by containment, but not under fullWordMatch,
    // which compares the whole text rather than looking for word boundaries.
    return m_fullWordMatch ? text.compare(*m_searchString, sensitivity) == 0
                           : text.contains(*m_searchString, sensitivity);
}

QString SearchReplace::replaceOccurrences(
    const QString& text, const QString& replacement, std::optional<std::pair<qsizetype, qsizetype>> range) const
{
    // An empty query would insert the replacement between every two characters.
    if (!m_searchString || m_searchString->isEmpty())
        return text;
    const Qt::CaseSensitivity sensitivity = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (m_fullWordMatch)
        return text.compare(*m_searchString, sensitivity) == 0 ? replacement : text;
    if (!range)
        return QString(text).replace(*m_searchString, replacement, sensitivity);
    // A range reaching past the text is cut to fit: (8, 5) in a text of 10 units becomes start 8,
    // length 2. An occurrence that straddles an edge of the range stays, because the middle is cut
    // out before the replacing.
    const qsizetype start = std::clamp<qsizetype>(range->first, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(range->second, 0, text.size() - start);
    return text.left(start) + text.mid(start, length).replace(*m_searchString, replacement, sensitivity)
        + text.mid(start + length);
}

QString SearchReplace::replaceKeepingBrackets(const QString& text, const QString& replacement, bool keepBrackets) const
{
    if (!keepBrackets || !text.contains(QLatin1Char('[')) || !text.contains(QLatin1Char(']')))
        return replaceOccurrences(text, replacement);
    if (m_fullWordMatch)
        return text;
    // A stretch of text that is not followed by a closing bracket before the next opening one lies outside
    // every bracketed part.
    static const QRegularExpression outside(QStringLiteral("[^\\[\\]]+(?![^\\[]*\\])"));
    std::vector<std::pair<qsizetype, qsizetype>> stretches;
    for (auto it = outside.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // For "Goal [Goal] x" this gives (0, 5) and (11, 2); the bracketed word fails the
        // look-ahead at every length.
        stretches.emplace_back(match.capturedStart(), match.capturedLength());
    }
    // From the last stretch to the first, so that the earlier ones keep their places.
    QString result = text;
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        result = replaceOccurrences(result, replacement, *it);
    return result;
}

bool SearchReplace::confirmStart(
    const QString& query, const QString& replacement, const QString& emptyReplacementQuestion)
{
    if (query.isEmpty()) {
        Functions::runModalAlert(localized("Please fill in the query to find.", "search param needed for search"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return false;
    }
    // The query stays set even when the question below is answered with no.
    m_searchString = query;
    return !replacement.isEmpty() || Functions::confirm(emptyReplacementQuestion);
}

void SearchReplace::tellNothingToReplace()
{
    Functions::runModalAlert(localized("Nothing to replace...", "search and replace nothing to do!"),
        { localized("Ok", "default ok button") }, AlertStyle::informational);
}

void SearchReplace::tellDelegate()
{
    // A delegate that is gone is passed over; the weak pointer does not keep it alive.
    if (auto delegate = m_delegate.lock())
        delegate->searchReplaceDidChange(*this);
}
