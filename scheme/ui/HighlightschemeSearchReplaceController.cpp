/*
 * Lays out the search panel and drives the search object of the document's board, which holds the
 * real search state. The widgets are filled from that object once, in the constructor; afterwards
 * values flow the other way, from the widgets into the object and the preferences. Find and
 * Replace both pass through applyOptions(), so a search starts with the options currently shown.
 * The object is fetched anew for each action, and without a document or board the actions do
 * nothing. Listeners learn of changes through searchStateChanged.
 */
#include "scheme/ui/HighlightschemeSearchReplaceController.h"

#include "platform/Localized.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString searchPanelText(const char* key)
{
    return localized(key, "scheme search and replace panel");
}

} // namespace

HighlightschemeSearchReplaceController::HighlightschemeSearchReplaceController(
    HighlightschemeDocument* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("HighlightschemeSearchReplaceController"));
    // Null without a board; the fields then start empty and every box starts off.
    const HighlightschemeSearchReplace* search = searchReplace();
    // Filling a box stores nothing: storeOptions() hangs on clicked, which setChecked() does not
    // emit, and is connected only after all boxes exist.
    const auto box = [this](const char* title, const char* name, bool on) {
        auto* shown = new QCheckBox(searchPanelText(title), this);
        shown->setObjectName(QString::fromLatin1(name));
        shown->setChecked(on);
        return shown;
    };
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(searchPanelText("Find"));
    m_searchField->setText(search ? search->searchString().value_or(QString()) : QString());
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->setPlaceholderText(searchPanelText("Replace with"));
    m_ignoreCase = box("Ignore case", "ignoreCase", search && search->ignoreCase());
    m_fullWordMatch = box("Match whole text", "fullWordMatch", search && search->fullWordMatch());
    m_onlyInSelection = box("Only in selection", "onlyInSelection", search && search->onlyInSelection());
    m_searchHighlight = box("Highlight buttons", "searchHighlight", search && search->searchHighlight);
    m_searchEvent = box("Event buttons", "searchEvent", search && search->searchEvent);
    m_searchTimedEvent = box("Timed event buttons", "searchTimedEvent", search && search->searchTimedEvent);
    m_searchToggle = box("Toggle buttons", "searchToggle", search && search->searchToggle);
    m_searchVisual = box("Visual buttons", "searchVisual", search && search->searchVisual);
    m_searchAutomation = box("States", "searchAutomation", search && search->searchAutomation);
    m_searchVariables = box("Variables", "searchVariables", search && search->searchVariables);
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));

    const auto button = [this](const char* title, const char* name) {
        auto* shown = new QPushButton(searchPanelText(title), this);
        shown->setObjectName(QString::fromLatin1(name));
        // Inside a dialog, an auto-default button would be pressed by Return. That key in the
        // search field is meant to start a find and nothing else.
        shown->setAutoDefault(false);
        return shown;
    };
    QPushButton* resetButton = button("Reset", "resetBtn");
    QPushButton* findButton = button("Find", "findBtn");
    QPushButton* replaceButton = button("Replace", "replaceBtn");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(searchPanelText("Find:"), this), 0, 0);
    fields->addWidget(m_searchField, 0, 1);
    fields->addWidget(new QLabel(searchPanelText("Replace:"), this), 1, 0);
    fields->addWidget(m_replaceField, 1, 1);
    auto* options = new QGridLayout;
    // The counter restarts for the second column, so the three general options fill rows 0 to 2 on
    // the left and the seven kinds of items rows 0 to 6 on the right.
    int row = 0;
    for (QCheckBox* option : { m_ignoreCase, m_fullWordMatch, m_onlyInSelection })
        options->addWidget(option, row++, 0);
    row = 0;
    for (QCheckBox* option : { m_searchHighlight, m_searchEvent, m_searchTimedEvent, m_searchToggle, m_searchVisual,
             m_searchAutomation, m_searchVariables })
        options->addWidget(option, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(replaceButton);
    // This layout is installed on the panel and takes over the three built before it, which were
    // created without a parent.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addLayout(fields);
    column->addLayout(options);
    column->addWidget(m_resultLabel);
    column->addLayout(buttons);

    // A switched option is kept at once; the board's filter follows at the next find.
    for (QCheckBox* option : { m_ignoreCase, m_fullWordMatch, m_onlyInSelection, m_searchHighlight, m_searchEvent,
             m_searchTimedEvent, m_searchToggle, m_searchVisual, m_searchAutomation, m_searchVariables })
        connect(option, &QCheckBox::clicked, this, &HighlightschemeSearchReplaceController::storeOptions);
    // Only the search field reacts to Return; a replacement needs its button, so it is not started
    // by finishing the typing.
    connect(m_searchField, &QLineEdit::returnPressed, this, &HighlightschemeSearchReplaceController::find);
    connect(findButton, &QPushButton::clicked, this, &HighlightschemeSearchReplaceController::find);
    connect(replaceButton, &QPushButton::clicked, this, &HighlightschemeSearchReplaceController::replace);
    connect(resetButton, &QPushButton::clicked, this, &HighlightschemeSearchReplaceController::reset);
    showState();
}

// The pointer is not owned and is not kept in a member, so a board exchanged in the document is
// picked up at the next action. Callers have to check for null.
HighlightschemeSearchReplace* HighlightschemeSearchReplaceController::searchReplace() const
{
    if (!m_document || !m_document->highlightscheme())
        return nullptr;
    return m_document->highlightscheme()->searchReplace();
}

// Writes all ten boxes, whichever one was clicked, so the preferences and the search object agree
// as a whole. Without a board it returns before the preferences, and a switched box then changes
// only itself.
void HighlightschemeSearchReplaceController::storeOptions()
{
    HighlightschemeSearchReplace* search = searchReplace();
    if (!search)
        return;
    using Common = PreferenceIdentifier::SearchReplace;
    using Scheme = PreferenceIdentifier::SearchReplace::Highlightscheme;
    // One reading of the box serves both targets: it is written to the preferences and returned
    // for the search object.
    const auto store = [](const char* key, QCheckBox* box) {
        Preferences::set(key, box->isChecked());
        return box->isChecked();
    };
    search->setIgnoreCase(store(Common::SearchReplaceOptionsIgnoreCase, m_ignoreCase));
    search->setFullWordMatch(store(Common::SearchReplaceOptionsFullWordMatch, m_fullWordMatch));
    search->setOnlyInSelection(store(Common::SearchReplaceOptionsOnlyInSelection, m_onlyInSelection));
    search->searchHighlight = store(Scheme::HighlightschemeSearchReplaceSearchHighlight, m_searchHighlight);
    search->searchEvent = store(Scheme::HighlightschemeSearchReplaceSearchEvent, m_searchEvent);
    search->searchTimedEvent = store(Scheme::HighlightschemeSearchReplaceSearchTimedEvent, m_searchTimedEvent);
    search->searchToggle = store(Scheme::HighlightschemeSearchReplaceSearchToggle, m_searchToggle);
    search->searchVisual = store(Scheme::HighlightschemeSearchReplaceSearchVisual, m_searchVisual);
    search->searchAutomation = store(Scheme::HighlightschemeSearchReplaceSearchAutomation, m_searchAutomation);
    search->searchVariables = store(Scheme::HighlightschemeSearchReplaceSearchVariables, m_searchVariables);
}

void HighlightschemeSearchReplaceController::applyOptions()
{
    // The options go in before the text, because search() is to run with the filter as the panel
    // shows it now.
    storeOptions();
    if (HighlightschemeSearchReplace* search = searchReplace())
        search->search(m_searchField->text());
}

void HighlightschemeSearchReplaceController::showState()
{
    const HighlightschemeSearchReplace* search = searchReplace();
    // The text shown comes from the search object and not from the field, so typing without
    // starting a find does not alter the label. After a find for "goal" it reads "Searching for
    // goal"; both a running search and a search string are needed for that.
    if (search && search->searching() && search->searchString())
        m_resultLabel->setText(localized("Searching for %@",
            "Message when search/replace is searching. arg = search string", *search->searchString()));
    else
        m_resultLabel->setText(localized("Not searching", "Message when search/replace is NOT currently searching"));
}

void HighlightschemeSearchReplaceController::find()
{
    // Checked before anything else so that listeners get no signal when there was nothing to
    // search.
    if (!searchReplace())
        return;
    applyOptions();
    // Has to follow applyOptions(), which starts the search the label reports.
    showState();
    emit searchStateChanged();
}

void HighlightschemeSearchReplaceController::replace()
{
    HighlightschemeSearchReplace* search = searchReplace();
    if (!search)
        return;
    // The search is started afresh with the current text and options, so a replacement does not
    // depend on an earlier Find. The first signal lets listeners show the matches before any
    // question appears; the second, after replace() returns, lets them show the outcome.
    applyOptions();
    emit searchStateChanged();
    // The questions are modal: the panel may be gone when they are answered.
    QPointer<HighlightschemeSearchReplaceController> self(this);
    // Board and both texts are handed over as values of their own, so the panel's members are not
    // read again once the questions have begun. The guarded pointer covers the one use of the
    // panel that follows.
    const auto scheme = m_document->highlightscheme();
    search->replace(m_searchField->text(), m_replaceField->text(), scheme);
    if (self)
        emit searchStateChanged();
}

void HighlightschemeSearchReplaceController::reset()
{
    HighlightschemeSearchReplace* search = searchReplace();
    if (!search)
        return;
    // Stopping comes before showState(), which would otherwise still report the old search. Only
    // the two texts are cleared: the boxes and their stored preferences stay as they are, and
    // clearing a field does not emit returnPressed, so no new find starts.
    search->stop();
    m_searchField->clear();
    m_replaceField->clear();
    showState();
    emit searchStateChanged();
}
