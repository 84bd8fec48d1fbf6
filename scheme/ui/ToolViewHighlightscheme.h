#pragma once

#include "platform/NotificationCenter.h"
#include "project/ProjectDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>
#include <QString>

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
// Any failure to read the file shows one alert; the tab then stays open with an empty board. Cancelling the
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
    void showLoadError();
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
    QTimer* m_animationTimer = nullptr;
    ObserverToken m_savedObserver;
    // Counts loads, so that a late completion of a superseded load is ignored.
    quint64 m_loadGeneration = 0;
};
