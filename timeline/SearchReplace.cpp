#include "timeline/SearchReplace.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/SearchReplaceDelegate.h"

SearchReplace::SearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : m_delegate(std::move(delegate))
{
    using Options = PreferenceIdentifier::SearchReplace;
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
    return m_fullWordMatch ? text.compare(*m_searchString, sensitivity) == 0
                           : text.contains(*m_searchString, sensitivity);
}

void SearchReplace::tellDelegate()
{
    if (auto delegate = m_delegate.lock())
        delegate->searchReplaceDidChange(*this);
}
