#include "reports/ui/ReportSearchReplaceController.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportSearchReplace.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

QString reportSearchPanelText(const char* key)
{
    return localized(key, "report search and replace panel");
}

// A box of the panel: the option of the search it sets and the setting it is stored under.
struct ReportSearchPanelOption {
    QCheckBox* box;
    std::function<bool(const ReportSearchReplace&)> get;
    std::function<void(ReportSearchReplace&, bool)> set;
    const char* key;
};

// The boxes in the order they are applied.
std::vector<ReportSearchPanelOption> reportSearchPanelOptions(const ReportSearchReplaceController& panel)
{
    using Common = PreferenceIdentifier::SearchReplace;
    using Own = PreferenceIdentifier::SearchReplace::Report;
    using S = ReportSearchReplace;
    return {
        { panel.ignoreCase(), &S::ignoreCase, &S::setIgnoreCase, Common::SearchReplaceOptionsIgnoreCase },
        { panel.fullWordMatch(), &S::fullWordMatch, &S::setFullWordMatch, Common::SearchReplaceOptionsFullWordMatch },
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
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportSearchReplaceController"));
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(reportSearchPanelText("Find"));
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->setPlaceholderText(reportSearchPanelText("Replace with"));

    const auto box = [this](const char* title, const char* name) {
        auto* check = new QCheckBox(reportSearchPanelText(title), this);
        check->setObjectName(QString::fromLatin1(name));
        return check;
    };
    m_ignoreCase = box("Ignore case", "ignoreCase");
    m_fullWordMatch = box("Match whole text", "fullWordMatch");
    m_onlyInSelection = box("Only in selection", "onlyInSelection");
    m_searchLabel = box("Label texts", "searchLabel");
    m_searchImage = box("Image texts", "searchImage");
    m_searchVPBlocks = box("VP Block texts", "searchVPBlocks");
    m_searchVariables = box("Variables", "searchVariables");
    m_searchVariableCustomValues = box("Variable selector custom values", "searchVariableCustomValues");

    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));

    const auto button = [this](const char* title, const char* name) {
        auto* push = new QPushButton(reportSearchPanelText(title), this);
        push->setObjectName(QString::fromLatin1(name));
        push->setAutoDefault(false);
        return push;
    };
    QPushButton* resetButton = button("Reset", "resetBtn");
    QPushButton* findButton = button("Find", "findBtn");
    QPushButton* replaceButton = button("Replace", "replaceBtn");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(reportSearchPanelText("Find:"), this), 0, 0);
    fields->addWidget(m_searchField, 0, 1);
    fields->addWidget(new QLabel(reportSearchPanelText("Replace:"), this), 1, 0);
    fields->addWidget(m_replaceField, 1, 1);

    auto* options = new QGridLayout;
    options->addWidget(m_ignoreCase, 0, 0);
    options->addWidget(m_fullWordMatch, 1, 0);
    options->addWidget(m_onlyInSelection, 2, 0);
    options->addWidget(m_searchLabel, 0, 1);
    options->addWidget(m_searchImage, 1, 1);
    options->addWidget(m_searchVPBlocks, 2, 1);
    options->addWidget(m_searchVariables, 3, 1);
    options->addWidget(m_searchVariableCustomValues, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(replaceButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addLayout(fields);
    column->addLayout(options);
    column->addWidget(m_resultLabel);
    column->addLayout(buttons);

    connect(m_searchField, &QLineEdit::returnPressed, this, &ReportSearchReplaceController::find);
    connect(findButton, &QPushButton::clicked, this, &ReportSearchReplaceController::find);
    connect(replaceButton, &QPushButton::clicked, this, &ReportSearchReplaceController::replace);
    connect(resetButton, &QPushButton::clicked, this, &ReportSearchReplaceController::reset);

    // What the last panel left in the report's search.
    if (const ReportSearchReplace* search = searchReplace()) {
        m_searchField->setText(search->searchString().value_or(QString()));
        for (const auto& option : reportSearchPanelOptions(*this))
            option.box->setChecked(option.get(*search));
    }
    showState();
}

ReportSearchReplace* ReportSearchReplaceController::searchReplace() const
{
    if (!m_document || !m_document->report())
        return nullptr;
    return m_document->report()->searchReplace().get();
}

void ReportSearchReplaceController::applyOptions()
{
    ReportSearchReplace* search = searchReplace();
    if (!search)
        return;
    for (const auto& option : reportSearchPanelOptions(*this)) {
        // A mixed state counts as off.
        const bool on = option.box->checkState() == Qt::Checked;
        option.set(*search, on);
        Preferences::set(QString::fromLatin1(option.key), on);
    }
    search->search(m_searchField->text());
}

void ReportSearchReplaceController::showState()
{
    const ReportSearchReplace* search = searchReplace();
    if (search && search->searching() && search->searchString())
        m_resultLabel->setText(localized("Searching for %@",
            "Message when search/replace is searching. arg = search string", *search->searchString()));
    else
        m_resultLabel->setText(localized("Not searching", "Message when search/replace is NOT currently searching"));
}

void ReportSearchReplaceController::find()
{
    if (!searchReplace())
        return;
    applyOptions();
    showState();
    emit searchStateChanged();
}

void ReportSearchReplaceController::replace()
{
    ReportSearchReplace* search = searchReplace();
    if (!search)
        return;
    applyOptions();
    emit searchStateChanged();
    // The questions are modal: the panel may be gone when they are answered; the report is held meanwhile.
    QPointer<ReportSearchReplaceController> self(this);
    const std::shared_ptr<Report> report = m_document->report();
    const std::shared_ptr<ReportSearchReplace> kept = report->searchReplace();
    kept->replace(m_searchField->text(), m_replaceField->text(), report.get());
    if (!self)
        return;
    showState();
    emit searchStateChanged();
}

void ReportSearchReplaceController::reset()
{
    if (ReportSearchReplace* search = searchReplace())
        search->stop();
    m_searchField->clear();
    m_replaceField->clear();
    showState();
    emit searchStateChanged();
}
