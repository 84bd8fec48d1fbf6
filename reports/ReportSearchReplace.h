#pragma once

#include "timeline/SearchReplace.h"

#include <memory>
#include <vector>

class ReportItem;

// The search of a report with its own options, read from the report search settings. Matching items by their
// texts, images, blocks and variables comes with the report's search panel: until then every item passes.
class ReportSearchReplace : public SearchReplace {
public:
    explicit ReportSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate);

    bool searchLabel() const { return m_searchLabel; }
    bool searchImage() const { return m_searchImage; }
    bool searchVPBlocks() const { return m_searchVPBlocks; }
    bool searchVariables() const { return m_searchVariables; }
    bool searchVariableCustomValues() const { return m_searchVariableCustomValues; }

    // The items that pass the search; the report shows exactly these.
    std::vector<std::shared_ptr<ReportItem>> filterItems(const std::vector<std::shared_ptr<ReportItem>>& items) const;

private:
    bool m_searchLabel = true;
    bool m_searchImage = true;
    bool m_searchVPBlocks = true;
    bool m_searchVariables = true;
    bool m_searchVariableCustomValues = true;
};
