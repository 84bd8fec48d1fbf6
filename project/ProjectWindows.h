#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CSV;
class Highlight;
class PlaylistDocument;
class Playlist;
class PlaylistHighlight;
class ProjectDocument;
class QObject;
class ToolPane;
class QWidget;

// What a project asks of its windows. The windows' layer implements it and the application installs it at
// start-up; without it a project has no window: nothing is made or shown, sheets have no window, panes are
// absent, a close is not asked about and file panels choose nothing. Main thread.
class ProjectWindows {
public:
    enum class VideoState { none, ok, issue };

    // The window's look-ups, cached on the project by the windows' layer.
    struct Cache {
        QPointer<QObject> mainWindowController;
        QPointer<QObject> toolViewController;
        QPointer<QObject> toolView;
        QPointer<QObject> reportPane;
    };

    virtual ~ProjectWindows();

    // The project window, made from the project's settings, and showing it.
    virtual void makeWindowControllers(ProjectDocument& project) = 0;
    virtual void showWindows(ProjectDocument& project) = 0;
    // Asks on the project's window whether an edited project may close and takes `completion`; false, leaving it,
    // when there is no window to ask on.
    virtual bool askToSaveChanges(ProjectDocument& project, std::function<void(bool shouldClose)>& completion) = 0;
    // Redraws the window's timeline pane, in full with `redraw`.
    virtual void refreshTimelinePane(ProjectDocument& project, bool redraw) = 0;
    // Shows the project's sorting, mode and sport in the window's menus.
    virtual void refreshMenuStates(ProjectDocument& project) = 0;
    virtual QWidget* windowForSheet(ProjectDocument& project) = 0;
    // The first descendant of the window's content with that class name ("Quorlane.X" or "X").
    virtual QObject* viewController(ProjectDocument& project, const QString& className) = 0;
    virtual QWidget* toolView(ProjectDocument& project) = 0;
    // The tool view as the project sees it, or null.
    virtual ToolPane* toolPane(ProjectDocument& project) = 0;
    virtual QObject* reportPane(ProjectDocument& project) = 0;
    // Opens the top-right pane when it is hidden or squeezed.
    virtual void showTopRightView(ProjectDocument& project) = 0;
    // The picture of the window's video state.
    virtual void showVideoState(ProjectDocument& project, VideoState state) = 0;

    // The event editing sheet the project keeps while it is open; `close` ends it unsaved and lets go of
    // everything it holds.
    class EventEditSheet {
    public:
        virtual ~EventEditSheet();
        virtual void close() = 0;
    };
    // Opens the event editing sheet on the project's window for those highlights; `ended` runs once when it
    // closes, saved or not. Null without a window.
    virtual std::shared_ptr<EventEditSheet> showEditEvents(ProjectDocument& project,
        const std::vector<std::shared_ptr<Highlight>>& highlights, std::function<void()> ended)
        = 0;

    // The same sheet for items of one of the project's playlists.
    virtual std::shared_ptr<EventEditSheet> showPlaylistEditEvents(ProjectDocument& project,
        const std::shared_ptr<Playlist>& playlist, const std::vector<std::shared_ptr<PlaylistHighlight>>& items,
        std::function<void()> ended)
        = 0;

    // Two number fields ("Ok", "Cancel") as a sheet on the project's window, in the locale's number form; both
    // values reach the completion only on "Ok" with two numbers. False, asking nothing, without a window.
    virtual bool askNumbers(ProjectDocument& project, const QString& message, const QString& label1,
        const QString& label2, double value1, double value2,
        std::function<void(std::optional<double> value1, std::optional<double> value2)> completion)
        = 0;
    // A modal dialog with one text field and two buttons: the first calls `apply` with the field's text and stays
    // open, the second ends it and calls `ended`.
    virtual void runApplyDialog(const QString& message, const QString& text, const QStringList& buttonTitles,
        std::function<void(const QString& text)> apply, std::function<void()> ended)
        = 0;

    // File panels: the chosen path, or none when cancelled.
    virtual void runOpenPanel(const QString& message, const QStringList& mimeTypes,
        std::function<void(std::optional<QString> path)> completion)
        = 0;
    // A save panel for one type of file: it opens in the folder of `suggestedPath` with its name filled in, lists
    // the type as `typeLabel` says ("%@" stands for "*.extension": "Projects (%@)") and adds `extension` to a name
    // chosen without it.
    virtual std::optional<QString> runSavePanel(
        const QString& suggestedPath, const QString& message, const QString& typeLabel, const QString& extension)
        = 0;
    // The same for a project package.
    std::optional<QString> runProjectSavePanel(const QString& suggestedPath, const QString& message = QString());

    // The settings view beside the open panel of a provider's event import: the team and player colours of the home
    // and away sides and the video times, in seconds, at which the two halves start.
    struct ProviderImportSettings {
        QColor homeTeamColor;
        QColor awayTeamColor;
        QColor homePlayerColor;
        QColor awayPlayerColor;
        double firstHalfStart = 0;
        double secondHalfStart = 0;
    };
    // An open panel for one file (or, `multiple`, several) with the settings view, its colours from `initial` and its
    // times at 0. The completion gets whether the panel ended with OK, the chosen files (none when there is none) and
    // the settings as they were left.
    virtual void runProviderImportPanel(const QString& message, const QStringList& mimeTypes, bool multiple,
        const ProviderImportSettings& initial,
        std::function<void(bool accepted, const QStringList& paths, const ProviderImportSettings& settings)> completion)
        = 0;

    // A progress window with a message and a bar from 0 to 100, visible until `close`.
    class ProgressWindow {
    public:
        virtual ~ProgressWindow();
        virtual void setProgress(double value) = 0;
        virtual void close() = 0;
    };
    // Shown at once; null without windows.
    virtual std::shared_ptr<ProgressWindow> showProgressWindow(const QString& message) = 0;
    // The same with a busy indicator in place of the bar, for work whose share done is not known; null without
    // windows.
    virtual std::shared_ptr<ProgressWindow> showBusyWindow(const QString& message) = 0;
    // A sheet on `window` with the message, a text line, a bar from 0 to 1 and one button "Cancel"; `cancelled`
    // runs when the analyst presses it (the sheet is gone then). Null without windows.
    class ProgressSheet {
    public:
        virtual ~ProgressSheet();
        virtual void setText(const QString& text) = 0;
        virtual void setProgress(double value) = 0;
        // Closes the sheet without running `cancelled`.
        virtual void dismiss() = 0;
    };
    virtual std::shared_ptr<ProgressSheet> showProgressSheet(
        QWidget* window, const QString& message, const QString& text, std::function<void()> cancelled);

    // The column-mapping window of a CSV timeline import into the project; a window still open for the project
    // closes first.
    virtual void showCSVImportWindow(ProjectDocument& project, std::shared_ptr<CSV> csv) = 0;

    // A window a document keeps while it is open (an event viewer, the simple report); `close` closes it.
    class KeptWindow {
    public:
        virtual ~KeptWindow();
        virtual void close() = 0;
    };
    // A new event viewer of the project's current timeline, or of a stand-alone playlist; `closed` runs once when
    // its window closes. Null without windows.
    virtual std::shared_ptr<KeptWindow> showEventViewer(ProjectDocument& project, std::function<void()> closed);
    virtual std::shared_ptr<KeptWindow> showEventViewer(PlaylistDocument& playlist, std::function<void()> closed);
    // The project's simple report: its table shown again from the timeline as it is now, and its window brought to
    // the front.
    class SimpleReportWindow : public KeptWindow {
    public:
        virtual void reload() = 0;
        virtual void show() = 0;
    };
    // A new simple report window of the project; `closed` runs once when it closes. Null without windows.
    virtual std::shared_ptr<SimpleReportWindow> showSimpleReport(ProjectDocument& project, std::function<void()> closed);
    // A save panel for a CSV file, the name field preset to `suggestedName`; the completion gets the path, or none
    // when cancelled.
    virtual void runCSVSavePanel(const QString& message, const QString& suggestedName,
        std::function<void(std::optional<QString> path)> completion);
    // The same for a ZIP archive.
    virtual void runZipSavePanel(const QString& message, const QString& suggestedName,
        std::function<void(std::optional<QString> path)> completion);
    // The same for a playlist file or a stand-alone playlist package: files of type `extension`.
    virtual void runPlaylistSavePanel(const QString& message, const QString& suggestedName, const QString& extension,
        std::function<void(std::optional<QString> path)> completion);

    // The installed implementation, or nullptr.
    static ProjectWindows* shared();
    static void install(std::unique_ptr<ProjectWindows> windows);
};
