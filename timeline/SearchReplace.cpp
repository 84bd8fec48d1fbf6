#include "timeline/SearchReplace.h"

#include "app/preferences/PreferenceIdentifier.h"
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
    const QString subject = m_ignoreCase ? text.toLower() : text;
    const QString query = m_ignoreCase ? m_searchString->toLower() : *m_searchString;
    return m_fullWordMatch ? subject == query : subject.contains(query);
}

void SearchReplace::tellDelegate()
{
    if (auto delegate = m_delegate.lock())
        delegate->searchReplaceDidChange(*this);
}
