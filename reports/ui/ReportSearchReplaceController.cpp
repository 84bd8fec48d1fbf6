/*
 * Connects the boxes of a search panel to the search object that a report owns. One table pairs
 * each box with a getter, a setter and a preference key; the constructor walks it to fill the
 * boxes from the search, and applyOwnOptions walks it the other way, writing the boxes to the
 * search and to the preferences. The search is fetched anew through the document each time, and
 * without a document or report these steps do nothing.
 */
#include "reports/ui/ReportSearchReplaceController.h"

#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportSearchReplace.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>

#include <functional>
#include <vector>

namespace {

// A box of the panel besides the shared ones: the option of the search it sets and the setting it is stored under.
struct ReportSearchPanelOption {
    // Not owned; the pointer comes from the panel's accessors.
    QCheckBox* box;
    std::function<bool(const ReportSearchReplace&)> get;
    std::function<void(ReportSearchReplace&, bool)> set;
    const char* key;
};

// The report's own boxes in the order they are applied.
std::vector<ReportSearchPanelOption> reportSearchPanelOptions(const ReportSearchReplaceController& panel)
{
    using Common = PreferenceIdentifier::SearchReplace;
    using Own = PreferenceIdentifier::SearchReplace::Report;
    using S = ReportSearchReplace;
    // The boxes are read from the panel at this moment, so the table may be built only after the
    // constructor has added all of them. An option left out here is neither loaded, applied nor
    // stored.
    return {
        { panel.onlyInSelection(), &S::onlyInSelection, &S::setOnlyInSelection,
            Common::SearchReplaceOptionsOnlyInSelection },
        { panel.searchLabel(), &S::searchLabel, &S::setSearchLabel, Own::ReportSearchReplaceSearchLabel },
        { panel.searchImage(), &S::searchImage, &S::setSearchImage, Own::ReportSearchReplaceSearchImage },
        { panel.searchVPBlocks(), &S::searchVPBlocks, &S::setSearchVPBlocks, Own::ReportSearchReplaceSearchVPBlocks },
        { panel.searchVariables(), &S::searchVariables, &S::setSearchVariables,
            Own::ReportSearchReplaceSearchVariables },
        { panel.searchVariableCustomValues(), &S::searchVariableCustomValues, &S::setSearchVariableCustomValues,
            Own::ReportSearchReplaceSearchVariableCustomValues },
    };
}

} // namespace

ReportSearchReplaceController::ReportSearchReplaceController(ReportDocument* document, QWidget* parent)
    : SearchReplacePanel("report search and replace panel", parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportSearchReplaceController"));
    m_onlyInSelection = addOption("onlyInSelection", "Only in selection", false, 2, 0);
    m_searchLabel = addOption("searchLabel", "Label texts", false, 0, 1);
    m_searchImage = addOption("searchImage", "Image texts", false, 1, 1);
    m_searchVPBlocks = addOption("searchVPBlocks", "VP Block texts", false, 2, 1);
    m_searchVariables = addOption("searchVariables", "Variables", false, 3, 1);
    m_searchVariableCustomValues
        = addOption("searchVariableCustomValues", "Variable selector custom values", false, 4, 1);
    // What the last panel left in the report's search.
    if (const ReportSearchReplace* search = searchReplace()) {
        // The state comes from the search itself, not from the preferences that applyOwnOptions
        // writes.
        for (const auto& option : reportSearchPanelOptions(*this))
            option.box->setChecked(option.get(*search));
    }
    // Called here and not left to the base constructor, during which a virtual call would not yet
    // reach this class's engine().
    showEngine();
}

// The plain pointer does not keep the search alive, so it is for use at once; runReplace holds
// shared pointers instead. Null when the document is gone or has no report.
ReportSearchReplace* ReportSearchReplaceController::searchReplace() const
{
    if (!m_document || !m_document->report())
        return nullptr;
    return m_document->report()->searchReplace().get();
}

SearchReplace* ReportSearchReplaceController::engine() const
{
    return searchReplace();
}

void ReportSearchReplaceController::applyOwnOptions()
{
    // Without a search nothing is stored in the preferences either.
    ReportSearchReplace* search = searchReplace();
    if (!search)
        return;
    for (const auto& option : reportSearchPanelOptions(*this)) {
        // A mixed state counts as off.
        const bool on = option.box->checkState() == Qt::Checked;
        option.set(*search, on);
        Preferences::set(QString::fromLatin1(option.key), on);
    }
}

void ReportSearchReplaceController::runReplace(const QString& query, const QString& replacement)
{
    // The questions are modal: the report and its search are held while they are answered.
    const std::shared_ptr<Report> report = m_document ? m_document->report() : nullptr;
    // replace gets the report as a plain pointer, which the local above keeps valid even if the
    // document is destroyed during a question.
    const std::shared_ptr<ReportSearchReplace> kept = report ? report->searchReplace() : nullptr;
    if (kept)
        kept->replace(query, replacement, report.get());
}
