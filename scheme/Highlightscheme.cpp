/*
 * Keeps a tagging board's buttons and variables and passes on news of their changes. Lookups and
 * selection read the buttons through refreshVisibility, so during a search even a read rewrites
 * visibility flags, while indexOfButton and appendButton use the stored list. setVariables stores
 * the list, raises the counter and then notifies. setChangeCounter tells its observers within the
 * call but leaves marking the document to a main-queue task, and didChange leaves the inspectors
 * to another. File work and text evaluation are handed to other classes.
 */
#include "scheme/Highlightscheme.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "remote/RemoteDispatch.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightschemeHost.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/HighlightschemeVariableReplacements.h"
#include "services/HotKey.h"
#include "services/QorlDispatchQueue.h"
#include "services/StringExtensions.h"

#include <algorithm>

const QStringList& Highlightscheme::reservedVariableNames()
{
    static const QStringList names { QStringLiteral("CURRENT_BUTTON_NAME") };
    return names;
}

std::shared_ptr<Highlightscheme> Highlightscheme::create(Document* document)
{
    // make_shared cannot reach the private constructor. The search object is made afterwards
    // because its link to the board needs an existing shared_ptr; as that link is weak, it forms
    // no ownership cycle with m_searchReplace.
    std::shared_ptr<Highlightscheme> scheme(new Highlightscheme(document));
    scheme->m_searchReplace
        = std::make_shared<HighlightschemeSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(scheme));
    return scheme;
}

Highlightscheme::Highlightscheme(Document* document)
    : m_readWriteLock(std::make_unique<ReadWriteLock>(
        std::make_shared<QorlDispatchQueue>(QStringLiteral("com.Quorlane.HighlightschemeReadWriteLock"))))
    , m_document(document)
{
}

Highlightscheme::~Highlightscheme() = default;

// --- document

void Highlightscheme::setDocument(Document* document)
{
    m_document = document;
}

HighlightschemeDocument* Highlightscheme::schemeDocument() const
{
    // m_document is a QPointer: once the document is destroyed it gives null, and dynamic_cast
    // passes null on, so callers have to test the result.
    return dynamic_cast<HighlightschemeDocument*>(m_document.data());
}

UndoManager* Highlightscheme::undoManager() const
{
    HighlightschemeDocument* document = schemeDocument();
    return document ? document->undoManager() : nullptr;
}

HighlightschemeHost* Highlightscheme::projectDocument() const
{
    return dynamic_cast<HighlightschemeHost*>(m_document.data());
}

void Highlightscheme::setSearchReplace(std::shared_ptr<HighlightschemeSearchReplace> searchReplace)
{
    m_searchReplace = std::move(searchReplace);
}

// --- buttons

void Highlightscheme::refreshVisibility()
{
    // Outside a search the flags keep their last values; searchReplaceDidChange shows the hidden
    // buttons again.
    if (!m_searchReplace || !m_searchReplace->searching())
        return;
    for (const auto& button : m_highlightButtons)
        button->setIsVisible(false);
    for (const auto& button : m_searchReplace->applyFilter(m_highlightButtons, false, false))
        button->setIsVisible(true);
}

const Highlightscheme::ButtonList& Highlightscheme::highlightButtons()
{
    refreshVisibility();
    return m_highlightButtons;
}

Highlightscheme::ButtonList& Highlightscheme::highlightButtonsForModification()
{
    refreshVisibility();
    return m_highlightButtons;
}

void Highlightscheme::appendButton(const std::shared_ptr<HighlightButton>& button)
{
    // The board owns the button, so the button gets only a weak link back; a strong one would keep
    // both alive. The pointer must not be null.
    button->setHighlightscheme(weak_from_this());
    m_highlightButtons.push_back(button);
}

Highlightscheme::ButtonList Highlightscheme::selectedHighlightButtons()
{
    ButtonList selected;
    for (const auto& button : highlightButtons()) {
        if (button->selected())
            selected.push_back(button);
    }
    return selected;
}

void Highlightscheme::selectAllButtons()
{
    for (const auto& button : highlightButtons())
        button->setSelected(true);
}

void Highlightscheme::deselectAllButtons()
{
    for (const auto& button : highlightButtons())
        button->setSelected(false);
}

std::shared_ptr<HighlightButton> Highlightscheme::buttonWithHotKey(const HotKey& hotKey)
{
    for (const auto& button : highlightButtons()) {
        if (button->hotKey() && button->hotKey()->isSameKey(hotKey))
            return button;
    }
    return nullptr;
}

std::shared_ptr<HighlightButton> Highlightscheme::buttonAtPoint(const QPointF& point)
{
    const ButtonList& buttons = highlightButtons();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if ((*it)->outlineContains(point))
            return *it;
    }
    return nullptr;
}

std::optional<std::size_t> Highlightscheme::indexOfButton(const HighlightButton* button) const
{
    for (std::size_t index = 0; index < m_highlightButtons.size(); ++index) {
        if (m_highlightButtons[index].get() == button)
            return index;
    }
    return std::nullopt;
}

// --- variables

void Highlightscheme::setVariables(std::vector<std::shared_ptr<HighlightVariable>> variables)
{
    m_variables = std::move(variables);
    incrementChangeCounter();
    didChange();
    if (HighlightschemeHost* project = projectDocument(); project && project->remoteDispatch())
        project->remoteDispatch()->variablesChanged();
}

QString Highlightscheme::evaluateVariables(const QString& text) const
{
    return HighlightschemeVariableReplacements::evaluate(*this, text);
}

void Highlightscheme::registerVariables(const QString& text)
{
    if (!text.contains(u'['))
        return;
    for (const QString& token : tokens(text, u'[', u']')) {
        // For "[Team] [CURRENT_BUTTON_NAME] [Team]" one variable is added: the reserved name is
        // passed over, and the second "Team" is known by then because the first was inserted at
        // once.
        if (token.isEmpty() || reservedVariableNames().contains(token))
            continue;
        // Name and calculation variables share one name space: the token of a calculation is the calculation's.
        const bool known = hasTokenVariable(token);
        if (known)
            continue;
        // upper_bound relies on the list already being in localizedStandardCompare order, and puts
        // the name after those that compare equal.
        auto position = std::upper_bound(
            m_variables.begin(), m_variables.end(), token, [](const QString& name, const auto& variable) {
                return localizedStandardCompare(name, variable->name()) < 0;
            });
        // Goes straight into the member, so unlike addVariable this counts no change and posts
        // nothing.
        m_variables.insert(position, std::make_shared<HighlightVariable>(token, std::nullopt));
    }
}

std::shared_ptr<HighlightVariable> Highlightscheme::addVariable(const QString& name)
{
    const auto named = [&name](const auto& variable) { return variable->name() == name; };
    if (std::any_of(m_variables.begin(), m_variables.end(), named)
        || std::any_of(m_variablesCalculation.begin(), m_variablesCalculation.end(), named))
        return nullptr;
    auto variable = std::make_shared<HighlightVariable>(name, std::nullopt);
    auto variables = m_variables;
    auto position = std::upper_bound(variables.begin(), variables.end(), name,
        [](const QString& text, const auto& other) { return localizedStandardCompare(text, other->name()) < 0; });
    variables.insert(position, variable);
    setVariables(std::move(variables));
    return variable;
}

void Highlightscheme::useTextAsVariableEverywhere(const QString& text)
{
    UndoManager* undo = undoManager();
    // Groups the renames so that one undo takes them back together. An early exit added below
    // would have to close the group too.
    if (undo)
        undo->beginUndoGrouping();
    addVariable(text);
    const QString token = QStringLiteral("[") + text + QStringLiteral("]");
    const QString space = QStringLiteral(" ");
    for (const auto& button : ButtonList(highlightButtons())) {
        const QString name = button->name();
        const qsizetype found = name.indexOf(text);
        // A name that already holds the token is left alone, so a second run does not give
        // "[[Left]]".
        if (text.isEmpty() || found < 0 || name.contains(token))
            continue;
        const bool word = name.contains(space + text + space) || name.contains(space + text)
            || name.contains(text + space) || name == text;
        if (!word)
            continue;
        QString renamed = name;
        // The closing bracket goes in first, because inserting the opening one would shift its
        // place. "Pass Left" with "Left" has found 5: ']' at 9, then '[' at 5, gives "Pass
        // [Left]".
        renamed.insert(found + text.size(), u']');
        renamed.insert(found, u'[');
        setButtonsString({ button }, HighlightButtonSetValueForType::name, renamed);
    }
    if (undo)
        undo->endUndoGrouping();
}

// --- changes

void Highlightscheme::setChangeCounter(std::int64_t value)
{
    m_changeCounter = value;
    // Copied, so that an observer may remove itself.
    const auto observers = m_changeCounterObservers;
    for (const auto& [token, observer] : observers)
        observer(value);
    // Holds the board weakly, so a board dropped before the task runs is not kept alive just to
    // mark a document. The document is looked up in the task, so one set in between is the one
    // marked.
    runOnMain([weak = weak_from_this()] {
        auto scheme = weak.lock();
        if (!scheme)
            return;
        if (HighlightschemeDocument* document = scheme->schemeDocument())
            document->updateChangeCount(Document::ChangeType::changeDone);
    });
}

int Highlightscheme::addChangeCounterObserver(std::function<void(std::int64_t)> observer)
{
    // Both observer maps draw their tokens from one counter, so handing a token to the other map's
    // remove method does nothing.
    const int token = m_nextObserverToken++;
    m_changeCounterObservers.emplace(token, std::move(observer));
    return token;
}

void Highlightscheme::removeChangeCounterObserver(int token)
{
    m_changeCounterObservers.erase(token);
}

int Highlightscheme::addButtonStateObserver(std::function<void(HighlightButton&)> observer)
{
    const int token = m_nextObserverToken++;
    m_buttonStateObservers.emplace(token, std::move(observer));
    return token;
}

void Highlightscheme::removeButtonStateObserver(int token)
{
    m_buttonStateObservers.erase(token);
}

void Highlightscheme::buttonStateDidChange(HighlightButton& button)
{
    // A copy: an observer may remove itself.
    const auto observers = m_buttonStateObservers;
    // Runs in token order, which is the order of registration; an observer removed during the
    // round is still called in it.
    for (const auto& [token, observer] : observers)
        observer(button);
}

void Highlightscheme::didChange()
{
    if (m_isImporting)
        return;
    // Keeps the board alive until the task has run, since the notification carries it as its
    // object. shared_from_this needs a live owner, so this cannot be called from the destructor.
    runOnMain([self = shared_from_this()] { self->postUpdateInspectors(); });
}

void Highlightscheme::postUpdateInspectors()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateInspectors), this);
}

void Highlightscheme::searchReplaceDidChange(SearchReplace&)
{
    // Shows every button first: if the search has ended, refreshVisibility returns early and would
    // leave the filtered ones hidden. During a search the next read filters again.
    for (const auto& button : m_highlightButtons)
        button->setIsVisible(true);
    incrementChangeCounter();
}

// Empties the states of their colours and buttons before letting go of them, as shared pointers
// among these objects could keep one another alive. Clearing the three variable lists raises the
// counter once each, so 7 becomes 10. Outside an import the board must still be owned by a
// shared_ptr, because didChange calls shared_from_this.
void Highlightscheme::dispose()
{
    refreshVisibility();
    for (const auto& button : m_highlightButtons) {
        button->storeHotKey(std::nullopt);
        button->setHighlightLinks({});
        if (const auto& pushStates = button->pushStates()) {
            pushStates->setButton({});
            for (const auto& state : pushStates->elements())
                state->setColorVariable(nullptr);
            pushStates->elements().clear();
            button->setPushStates(nullptr);
        }
        if (const auto& alternateStates = button->alternateStates()) {
            alternateStates->setButton({});
            for (const auto& state : alternateStates->elements()) {
                state->setColorVariable(nullptr);
                state->setConditionalButtons({});
            }
            alternateStates->elements().clear();
            button->setAlternateStates(nullptr);
        }
        button->setBackgroundColorVariable(nullptr);
    }
    setVariables({});
    m_variablesColor.clear();
    incrementChangeCounter();
    didChange();
    m_variablesCalculation.clear();
    incrementChangeCounter();
    didChange();
    m_triggers.clear();
    // From here on refreshVisibility does nothing until setSearchReplace supplies a new search
    // object.
    m_searchReplace.reset();
}

// --- scheme file

QByteArray Highlightscheme::jsonData()
{
    return HighlightschemeFile::jsonData(*this);
}

QJsonObject Highlightscheme::fileDictionary()
{
    return HighlightschemeFile::fileDictionary(*this);
}

void Highlightscheme::load(const QJsonObject& dictionary, HighlightschemeHost* projectDocument,
    std::function<void(bool)> completion, bool askIfNewer)
{
    HighlightschemeFile::load(shared_from_this(), dictionary, projectDocument, std::move(completion), askIfNewer);
}
