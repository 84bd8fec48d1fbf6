#pragma once

#include <QString>

#include <memory>
#include <optional>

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

    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool on) { m_ignoreCase = on; }
    bool fullWordMatch() const { return m_fullWordMatch; }
    void setFullWordMatch(bool on) { m_fullWordMatch = on; }
    bool onlyInSelection() const { return m_onlyInSelection; }
    void setOnlyInSelection(bool on) { m_onlyInSelection = on; }

    // Whether `text` matches the query under the options: equal with fullWordMatch (the whole text), else
    // contained; both lower-cased first with ignoreCase. False without a query.
    bool matches(const QString& text) const;

private:
    void tellDelegate();

    std::weak_ptr<SearchReplaceDelegate> m_delegate;
    bool m_searching = false;
    std::optional<QString> m_searchString;
    bool m_ignoreCase = true;
    bool m_fullWordMatch = false;
    bool m_onlyInSelection = false;
};
