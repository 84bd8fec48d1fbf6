/*
 * Runs one scheme tab from file to live board. loadHighlightscheme empties the board, reads the
 * file, may ask about a newer version, builds a scheme and loads it; loadCompletion then shows it
 * and starts the variable step, and variableReplacementsDone ends the load by emitting
 * highlightschemeLoaded. Several of these steps finish through callbacks, so each carries the
 * value m_loadGeneration had when it began and does nothing once that number has moved on. The tab
 * and its board both hold the scheme, which is why teardown deals with both. A failed load or a
 * cancelled variable step also takes the tab out of its tool view.
 */
#include "scheme/ui/ToolViewHighlightscheme.h"

#include "platform/ApplicationTermination.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/Functions.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The open scheme document that posted, found among the open documents: the sender is never dereferenced
// unless it is one of them.
HighlightschemeDocument* schemeDocumentOf(const void* object)
{
    // Notifications may carry no sender. The loop below compares addresses only, so a sender that
    // is no longer an open document yields null.
    if (!object)
        return nullptr;
    for (const auto& document : DocumentController::shared().documents()) {
        // With several base classes, the QObject part of a document can lie at another address
        // than the document itself. Either pointer may have been posted as a void pointer, so both
        // are compared.
        if (static_cast<const void*>(document.get()) == object
            || static_cast<const void*>(static_cast<QObject*>(document.get())) == object)
            return dynamic_cast<HighlightschemeDocument*>(document.get());
    }
    return nullptr;
}

} // namespace

ToolViewHighlightscheme::ToolViewHighlightscheme(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("ToolViewHighlightscheme"));
    VariableReplacementDialog::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("highlightschemeScrollView"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The board sizes itself to its buttons and to the visible area.
    m_scrollArea->setWidgetResizable(false);
    m_highlightschemeView = new ToolViewHighlightschemeView;
    m_highlightschemeView->setObjectName(QStringLiteral("highlightschemeView"));
    // The scroll area takes ownership of the board. The tab keeps only a QPointer, which turns
    // null when the board is destroyed, hence the null checks before its uses.
    m_scrollArea->setWidget(m_highlightschemeView);
    layout->addWidget(m_scrollArea);
    // Created stopped: viewDidAppear starts it and viewDidDisappear stops it, so a tab off screen
    // causes no repaints.
    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(animationIntervalMs);
    connect(m_animationTimer, &QTimer::timeout, this, &ToolViewHighlightscheme::animationTick);
}

// The observer goes first, so no save notification can start a load during teardown. Child widgets
// are deleted only after this body, so dismantle still finds the board.
ToolViewHighlightscheme::~ToolViewHighlightscheme()
{
    if (m_savedObserver)
        NotificationCenter::defaultCenter().removeObserver(m_savedObserver);
    dismantle();
}

void ToolViewHighlightscheme::setDocument(ProjectDocument* document)
{
    m_document = document;
    if (m_highlightschemeView)
        m_highlightschemeView->setDocument(document);
}

bool ToolViewHighlightscheme::isAnimating() const
{
    return m_animationTimer->isActive();
}

QString ToolViewHighlightscheme::loadErrorMessage()
{
    return localized("Error: Unable to load highlight scheme", "Error loading a tool view highlight scheme");
}

void ToolViewHighlightscheme::viewDidLoad()
{
    if (m_url)
        loadHighlightscheme(false, m_initialLoad);
    // The notification centre holds this callback independently of the tab, so it captures a
    // guarded pointer rather than a bare one.
    QPointer<ToolViewHighlightscheme> self(this);
    m_savedObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::savedHighlightscheme), nullptr, [self](const Notification& notification) {
            if (self)
                self->reloadIfSaved(notification);
        });
}

void ToolViewHighlightscheme::viewDidAppear()
{
    m_animationTimer->start();
}

void ToolViewHighlightscheme::viewDidDisappear()
{
    m_animationTimer->stop();
}

void ToolViewHighlightscheme::reloadIfSaved(const Notification& notification)
{
    if (ApplicationTermination::isTerminating())
        return;
    HighlightschemeDocument* saved = schemeDocumentOf(notification.object);
    if (!saved)
        return;
    // A document without a file path matches only a tab without one; otherwise the paths must be
    // identical strings. Tabs showing another file ignore the save.
    const QString savedPath = saved->fileUrl();
    const bool equal = savedPath.isEmpty() ? !m_url.has_value() : (m_url && *m_url == savedPath);
    // Passing reload as true makes the variable step reuse the remembered replacements, so a save
    // in the editor does not ask again.
    if (equal)
        loadHighlightscheme(true, false);
}

// Empties only the board. m_highlightscheme stays set, and is disposed of later by the next build,
// by showLoadError or by dismantle.
void ToolViewHighlightscheme::clearBoard()
{
    if (!m_highlightschemeView)
        return;
    // The board disposes the scheme it lets go of.
    if (m_highlightschemeView->highlightscheme())
        m_highlightschemeView->setHighlightscheme(nullptr);
    m_highlightschemeView->highlightschemeDidChange();
}

void ToolViewHighlightscheme::dismantle()
{
    // Makes every callback still under way stale: a newer-version answer, a scheme load or a
    // variable step begun earlier finds another number and returns.
    ++m_loadGeneration;
    if (m_highlightschemeView && m_highlightschemeView->highlightscheme())
        m_highlightschemeView->setHighlightscheme(nullptr);
    // Covers a scheme that never reached the board because its load had not completed.
    if (m_highlightscheme) {
        m_highlightscheme->dispose();
        m_highlightscheme.reset();
    }
}

// For a file final.abc and an error described as "No access", the untranslated result is: Error:
// Unable to load highlight scheme "final.abc": No access. Without a path or an error, that part is
// left out.
QString ToolViewHighlightscheme::loadErrorText(const QString& path, const std::optional<Error>& error)
{
    QString text = loadErrorMessage();
    if (!path.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(QFileInfo(path).fileName());
    if (error)
        text += QStringLiteral(": ") + error->localizedDescription();
    return text;
}

void ToolViewHighlightscheme::showLoadError(const std::optional<Error>& error)
{
    Functions::runModalAlert(
        loadErrorText(m_url.value_or(QString()), error), { localized("Ok", "default ok button") }, AlertStyle::critical);
    clearBoard();
    // A scheme that was taken apart for the failed load is not kept.
    if (m_highlightscheme) {
        m_highlightscheme->dispose();
        m_highlightscheme.reset();
    }
    // Listeners hear of the failure while the tab is still in its tool view; the removal follows.
    emit highlightschemeLoaded(false);
    // A scheme that cannot be read leaves no tab, and no path the project would open again next time.
    if (ToolView* tools = owningToolView()) {
        tools->removeHighlightschemeTab(this);
        tools->rebuildMenu();
    }
}

void ToolViewHighlightscheme::loadHighlightscheme(bool reload, bool initialLoad)
{
    if (ApplicationTermination::isTerminating())
        return;
    // The first load gets 1. If a save triggers a second load while the first still waits for an
    // answer, the count becomes 2, and the first one's callbacks, holding 1, do nothing.
    const quint64 generation = ++m_loadGeneration;
    clearBoard();
    if (!m_url) {
        showLoadError();
        return;
    }
    Expected<HighlightschemeFile::Contents> contents = HighlightschemeFile::readFile(*m_url);
    if (!contents) {
        showLoadError(contents.error());
        return;
    }
    // Kept in a member because the warning is shown only in loadCompletion, after the scheme has
    // loaded.
    m_skippedEntries = contents->skippedEntries;
    QPointer<ToolViewHighlightscheme> self(this);
    // Takes its own copy of the contents, since it may run long after this function has returned,
    // when the newer-version question is answered. A no is handled like a failed load.
    const auto build = [self, generation, reload, initialLoad, contents = *contents](bool yes) {
        if (!self || generation != self->m_loadGeneration)
            return;
        if (!yes) {
            self->showLoadError();
            return;
        }
        // Also a scheme whose load had not ended yet, which the board never showed.
        if (self->m_highlightscheme)
            self->m_highlightscheme->dispose();
        self->m_highlightscheme = Highlightscheme::create();
        // Set before load, so the scheme already knows that it is read-only when its buttons are
        // read in.
        self->m_highlightscheme->setReadOnly(contents.readOnly);
        self->m_highlightscheme->load(
            contents.dictionary, self->m_document.data(),
            [self, generation, reload, initialLoad](bool ok) {
                if (!self || generation != self->m_loadGeneration)
                    return;
                self->loadCompletion(ok, reload, initialLoad);
            },
            false);
    };
    const std::optional<QString> newer = HighlightschemeFile::newerVersion(contents->dictionary);
    // The comparison is exact: an accepted version 5 does not cover a file that now says 6, so the
    // question comes again.
    if (!newer || acceptedNewerVersion(*m_url) == *newer) {
        build(true);
        return;
    }
    askAboutNewerVersion(*newer, build);
}

namespace {

// The newer-version questions being asked, by file and version: a second tab of the same file waits for the
// first one's answer.
QHash<QString, std::vector<std::function<void(bool)>>>& pendingNewerVersionQuestions()
{
    static QHash<QString, std::vector<std::function<void(bool)>>> pending;
    return pending;
}

// Project setting holding a map from file path to accepted version. There is one version per path,
// so accepting a newer one replaces the earlier entry.
const QString acceptedNewerKey = QStringLiteral("acceptedNewerHighlightschemes");

} // namespace

QString ToolViewHighlightscheme::acceptedNewerVersion(const QString& path) const
{
    if (!m_document)
        return {};
    return m_document->setting(acceptedNewerKey).toMap().value(path).toString();
}

void ToolViewHighlightscheme::askAboutNewerVersion(const QString& version, std::function<void(bool)> answered)
{
    QPointer<ToolViewHighlightscheme> self(this);
    // Postpones the whole question by calling this method again when the timeline has loaded. If
    // that load fails, the answer callback is never called and the board stays empty.
    if (m_document && m_document->firstTimelineLoading()) {
        // A damaged timeline is told first; a project that fails to open asks nothing.
        connect(
            m_document.data(), &ProjectDocument::timelineLoadFinished, this,
            [self, version, answered](bool loaded) {
                if (self && loaded)
                    self->askAboutNewerVersion(version, answered);
            },
            Qt::SingleShotConnection);
        return;
    }
    const QString path = m_url.value_or(QString());
    // The same file with another version makes another key, so an answer for one version is not
    // applied to the other.
    const QString key = path + QLatin1Char('\n') + version;
    auto& waiting = pendingNewerVersionQuestions()[key];
    waiting.push_back(std::move(answered));
    // The first entry in the list puts the question; later ones only wait. With two tabs on one
    // file, the second push makes the size 2 and returns here.
    if (waiting.size() > 1)
        return;
    // The answer may arrive after the asking tab is gone, so the callback depends on the project
    // and the key, not on this tab.
    QPointer<ProjectDocument> project = m_document;
    Functions::confirmAsync(HighlightschemeFile::newerVersionMessage(), nullptr, [project, path, version, key](bool yes) {
        // Asked once per file and version: the project remembers a yes.
        if (yes && project) {
            project->changeSettings([&](QVariantMap& settings) {
                QVariantMap accepted = settings.value(acceptedNewerKey).toMap();
                accepted.insert(path, version);
                settings.insert(acceptedNewerKey, accepted);
            });
        }
        // The entry is taken out before the callbacks run. One of them can start a load that asks
        // again under the same key, and that must begin a new list rather than alter the one being
        // walked.
        const auto callbacks = pendingNewerVersionQuestions().take(key);
        for (const auto& callback : callbacks)
            callback(yes);
    });
}

void ToolViewHighlightscheme::loadCompletion(bool success, bool reload, bool initialLoad)
{
    if (!success || !m_highlightscheme) {
        showLoadError();
        return;
    }
    if (!m_skippedEntries.isEmpty() && m_url) {
        Functions::runModalAlert(HighlightschemeFile::skippedEntriesMessage(*m_url, m_skippedEntries),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
    }
    if (m_highlightschemeView) {
        m_highlightschemeView->setHighlightscheme(m_highlightscheme);
        m_highlightschemeView->setDocument(m_document.data());
    }
    m_highlightscheme->setDocument(m_document.data());
    QPointer<ToolViewHighlightscheme> self(this);
    const quint64 generation = m_loadGeneration;
    // A cancel here always closes the tab, as true is passed for closeOnCancel. The generation
    // check drops an answer that belongs to a superseded load.
    m_highlightscheme->editVariableReplacements(nullptr, reload || initialLoad, [self, generation](bool confirmed) {
        if (self && generation == self->m_loadGeneration)
            self->variableReplacementsDone(confirmed, true);
    });
    // Does not wait for the callback above. variableReplacementsDone repeats the refresh once the
    // replacements are settled.
    if (m_highlightschemeView) {
        m_highlightschemeView->updateFrameSize();
        m_highlightschemeView->highlightschemeDidChange();
    }
}

// A cancel counts only together with closeOnCancel. With confirmed and closeOnCancel both false,
// the board stays, its calculations are updated and the load is reported as successful.
void ToolViewHighlightscheme::variableReplacementsDone(bool confirmed, bool closeOnCancel)
{
    if (!confirmed && closeOnCancel) {
        dismantle();
        clearBoard();
        emit highlightschemeLoaded(false);
        // The tab whose sheet was cancelled goes, whichever tab is selected meanwhile.
        if (ToolView* tools = owningToolView()) {
            tools->removeHighlightschemeTab(this);
            tools->rebuildMenu();
        }
        return;
    }
    if (m_highlightscheme)
        m_highlightscheme->updateCalculationVariables();
    if (m_highlightschemeView) {
        m_highlightschemeView->updateFrameSize();
        m_highlightschemeView->highlightschemeDidChange();
    }
    emit highlightschemeLoaded(true);
}

// Climbs the whole parent chain because a tab widget puts its pages inside a container of its own,
// so the tool view is not the direct parent. Returns null outside a tool view, and callers then
// skip the tab's removal.
ToolView* ToolViewHighlightscheme::owningToolView() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* tools = qobject_cast<ToolView*>(widget))
            return tools;
    }
    return nullptr;
}

// Runs every 50 ms, about 20 times a second, so it repaints just the buttons that are active or
// have an animation start, not the whole board.
void ToolViewHighlightscheme::animationTick()
{
    if (!m_highlightscheme || !m_highlightschemeView)
        return;
    // Reading the list refreshes the search marks.
    for (const auto& button : m_highlightscheme->highlightButtons()) {
        if (button->active() || button->animationTimerStart())
            m_highlightschemeView->setNeedsDisplay(*button);
    }
}
