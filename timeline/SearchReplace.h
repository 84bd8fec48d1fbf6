#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class SearchReplaceDelegate;

// The state of a search shared by every search-and-replace engine. The query and the options are read by the
// model it searches; the engine tells its delegate when a search starts and when it stops. Main thread only.
class SearchReplace {
public:
    // Reads the common options from the settings.
    explicit SearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate);
    virtual ~SearchReplace() = default;
    SearchReplace(const SearchReplace&) = delete;
    SearchReplace& operator=(const SearchReplace&) = delete;

    // A non-empty query starts (or changes) the search; an empty one stops it.
    void search(const QString& query);
    void stop();

    bool searching() const { return m_searching; }
    const std::optional<QString>& searchString() const { return m_searchString; }
    // The query alone, the search state and the delegate left as they are: a replacement names its query first.
    void setSearchString(std::optional<QString> query) { m_searchString = std::move(query); }

    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool on) { m_ignoreCase = on; }
    bool fullWordMatch() const { return m_fullWordMatch; }
    void setFullWordMatch(bool on) { m_fullWordMatch = on; }
    bool onlyInSelection() const { return m_onlyInSelection; }
    void setOnlyInSelection(bool on) { m_onlyInSelection = on; }

    // Whether `text` matches the query under the options: equal with fullWordMatch (the whole text), else
    // contained; both lower-cased first with ignoreCase. False without a query.
    bool matches(const QString& text) const;

    // Every occurrence of the query inside `range` of `text` (UTF-16 units, the whole text when absent) replaced,
    // without regard to case with ignoreCase. With fullWordMatch the whole text becomes the replacement when it
    // equals the query. Without a query the text is returned unchanged. Touches no model.
    QString replaceOccurrences(const QString& text, const QString& replacement,
        std::optional<std::pair<qsizetype, qsizetype>> range = std::nullopt) const;
    // replaceOccurrences outside the parts between square brackets (variable references) when `keepBrackets` and
    // the text holds both brackets; such a text is left alone under fullWordMatch.
    QString replaceKeepingBrackets(const QString& text, const QString& replacement, bool keepBrackets) const;

protected:
    // The start every replace-all shares: an empty query is refused, the query becomes the search string (the
    // delegate is not told), an empty replacement is confirmed by `emptyReplacementQuestion`. False to stop.
    bool confirmStart(const QString& query, const QString& replacement, const QString& emptyReplacementQuestion);
    // Tells the analyst that the options find nothing to change.
    static void tellNothingToReplace();

private:
    void tellDelegate();

    std::weak_ptr<SearchReplaceDelegate> m_delegate;
    bool m_searching = false;
    std::optional<QString> m_searchString;
    bool m_ignoreCase = true;
    bool m_fullWordMatch = false;
    bool m_onlyInSelection = false;
};
