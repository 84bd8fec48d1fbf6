#pragma once

#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "project/ProjectDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Highlightscheme;
class QScrollArea;
class QTimer;
class ToolView;
class ToolViewHighlightschemeView;

// One scheme tab of the project window's tool pane: it reads its scheme file (plain JSON, or the enciphered
// read-only form, which loads read-only) into a fresh board, lets the board's variables get their replacements,
// shows the board in a scroll area, animates the running buttons while the tab is on screen, and reads the file
// again whenever the scheme editor saves it.
//
// Any failure to read the file shows one alert naming the file and why; the tab then stays open with an empty board.
// Entries of the file that are no buttons are left out and named in one warning. Cancelling the
// variables sheet of a newly opened scheme closes the tab. Main thread only.
class ToolViewHighlightscheme : public QorlViewController {
    Q_OBJECT
public:
    static constexpr int animationIntervalMs = 50;

    explicit ToolViewHighlightscheme(QWidget* parent = nullptr);
    ~ToolViewHighlightscheme() override;

    // Set by the tool view before the view loads.
    ProjectDocument* document() const { return m_document.data(); }
    void setDocument(ProjectDocument* document);
    const std::optional<QString>& url() const { return m_url; }
    void setUrl(std::optional<QString> path) { m_url = std::move(path); }
    bool initialLoad() const { return m_initialLoad; }
    void setInitialLoad(bool initialLoad) { m_initialLoad = initialLoad; }

    const std::shared_ptr<Highlightscheme>& highlightscheme() const { return m_highlightscheme; }
    ToolViewHighlightschemeView* highlightschemeView() const { return m_highlightschemeView.data(); }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    bool isAnimating() const;

    // Reads the file at url into a new board. `reload` (after a save) and `initialLoad` (while the project opens)
    // use the remembered replacements without asking.
    void loadHighlightscheme(bool reload, bool initialLoad);
    // The end of the variable step; `closeOnCancel` closes the tab when the analyst cancelled.
    void variableReplacementsDone(bool confirmed, bool closeOnCancel);
    // The project closes, or the tab is removed: the board and the tab drop their scheme.
    void dismantle();

    // The message of the load error.
    static QString loadErrorMessage();
    // The whole alert text: the message, the file's name and, when known, why it could not be read.
    static QString loadErrorText(const QString& path, const std::optional<Error>& error);

signals:
    // A load (with its variable step) has ended; `loaded` is false after the load error.
    void highlightschemeLoaded(bool loaded);

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    void reloadIfSaved(const Notification& notification);
    void loadCompletion(bool success, bool reload, bool initialLoad);
    // The newer version of this tab's file that the project has agreed to open, empty when none.
    QString acceptedNewerVersion(const QString& path) const;
    // The newer-version question, once per file and version however many tabs hold the file, and only once the
    // project's first timeline has loaded.
    void askAboutNewerVersion(const QString& version, std::function<void(bool)> answered);
    void showLoadError(const std::optional<Error>& error = std::nullopt);
    void clearBoard();
    void animationTick();
    // The tool view whose tab this is.
    ToolView* owningToolView() const;

    QPointer<ProjectDocument> m_document;
    std::optional<QString> m_url;
    std::shared_ptr<Highlightscheme> m_highlightscheme;
    QPointer<ToolViewHighlightschemeView> m_highlightschemeView;
    QScrollArea* m_scrollArea = nullptr;
    bool m_initialLoad = false;
    // Entries of the file being loaded that are no buttons, named once it has loaded.
    QStringList m_skippedEntries;
    QTimer* m_animationTimer = nullptr;
    ObserverToken m_savedObserver;
    // Counts loads, so that a late completion of a superseded load is ignored.
    quint64 m_loadGeneration = 0;
};
