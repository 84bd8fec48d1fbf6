#include "reports/ReportSearchReplace.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

namespace {

bool reportSearchOption(const char* key)
{
    return Preferences::getBool(QString::fromLatin1(key), true);
}

} // namespace

ReportSearchReplace::ReportSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : SearchReplace(std::move(delegate))
{
    using Keys = PreferenceIdentifier::SearchReplace::Report;
    m_searchLabel = reportSearchOption(Keys::ReportSearchReplaceSearchLabel);
    m_searchImage = reportSearchOption(Keys::ReportSearchReplaceSearchImage);
    m_searchVPBlocks = reportSearchOption(Keys::ReportSearchReplaceSearchVPBlocks);
    m_searchVariables = reportSearchOption(Keys::ReportSearchReplaceSearchVariables);
    m_searchVariableCustomValues = reportSearchOption(Keys::ReportSearchReplaceSearchVariableCustomValues);
}

std::vector<std::shared_ptr<ReportItem>> ReportSearchReplace::filterItems(
    const std::vector<std::shared_ptr<ReportItem>>& items) const
{
    return items;
}
