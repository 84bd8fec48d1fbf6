#pragma once

class SearchReplace;

// Told by a search-and-replace engine after it started a search for a non-empty query and after it stopped.
class SearchReplaceDelegate {
public:
    virtual ~SearchReplaceDelegate() = default;
    virtual void searchReplaceDidChange(SearchReplace& searchReplace) = 0;
};
