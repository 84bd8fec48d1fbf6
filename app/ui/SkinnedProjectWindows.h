#pragma once

#include "project/ProjectWindows.h"

class MainWindowController;
class ToolViewController;

// The project's windows as skinned windows: the implementation of ProjectWindows that start-up installs, and
// the look-ups of the window's controllers that only windows use.
class SkinnedProjectWindows : public ProjectWindows {
public:
    void makeWindowControllers(ProjectDocument& project) override;
    void showWindows(ProjectDocument& project) override;
    bool askToSaveChanges(ProjectDocument& project, std::function<void(bool shouldClose)>& completion) override;
    void refreshTimelinePane(ProjectDocument& project, bool redraw) override;
    void refreshMenuStates(ProjectDocument& project) override;
    QWidget* windowForSheet(ProjectDocument& project) override;
    QObject* viewController(ProjectDocument& project, const QString& className) override;
    QWidget* toolView(ProjectDocument& project) override;
    // The open panel's file types: first all of them together ("All videos" when they are all videos), then each
    // on its own, then every file. A type "group/*" stands for every type of the group whose files FFmpeg opens.
    static QStringList openPanelNameFilters(const QStringList& mimeTypes);
    ToolPane* toolPane(ProjectDocument& project) override;
    QObject* reportPane(ProjectDocument& project) override;
    std::shared_ptr<EventEditSheet> showEditEvents(ProjectDocument& project,
        const std::vector<std::shared_ptr<Highlight>>& highlights, std::function<void()> ended) override;
    std::shared_ptr<EventEditSheet> showPlaylistEditEvents(ProjectDocument& project,
        const std::shared_ptr<Playlist>& playlist, const std::vector<std::shared_ptr<PlaylistHighlight>>& items,
        std::function<void()> ended) override;
    bool askNumbers(ProjectDocument& project, const QString& message, const QString& label1, const QString& label2,
        double value1, double value2,
        std::function<void(std::optional<double> value1, std::optional<double> value2)> completion) override;
    void runApplyDialog(const QString& message, const QString& text, const QStringList& buttonTitles,
        std::function<void(const QString& text)> apply, std::function<void()> ended) override;
    void showTopRightView(ProjectDocument& project) override;
    void showVideoState(ProjectDocument& project, VideoState state) override;
    void runOpenPanel(const QString& message, const QStringList& mimeTypes,
        std::function<void(std::optional<QString> path)> completion) override;
    std::optional<QString> runSavePanel(const QString& suggestedPath, const QString& message,
        const QString& typeLabel, const QString& extension) override;
    void runProviderImportPanel(const QString& message, const QStringList& mimeTypes, bool multiple,
        const ProviderImportSettings& initial,
        std::function<void(bool accepted, const QStringList& paths, const ProviderImportSettings& settings)> completion)
        override;
    std::shared_ptr<ProgressWindow> showProgressWindow(const QString& message) override;
    std::shared_ptr<ProgressWindow> showBusyWindow(const QString& message) override;
    void showCSVImportWindow(ProjectDocument& project, std::shared_ptr<CSV> csv) override;
    std::shared_ptr<KeptWindow> showEventViewer(ProjectDocument& project, std::function<void()> closed) override;
    std::shared_ptr<KeptWindow> showEventViewer(PlaylistDocument& playlist, std::function<void()> closed) override;
    std::shared_ptr<SimpleReportWindow> showSimpleReport(ProjectDocument& project, std::function<void()> closed) override;
    // The panel is named "csvSavePanel".
    // The panel is named "zipSavePanel".
    void runZipSavePanel(const QString& message, const QString& suggestedName,
        std::function<void(std::optional<QString> path)> completion) override;
    void runCSVSavePanel(const QString& message, const QString& suggestedName,
        std::function<void(std::optional<QString> path)> completion) override;
    // A skinned alert with the text line and the bar as its accessory.
    std::shared_ptr<ProgressSheet> showProgressSheet(
        QWidget* window, const QString& message, const QString& text, std::function<void()> cancelled) override;
    // The panel is named "playlistSavePanel".
    void runPlaylistSavePanel(const QString& message, const QString& suggestedName, const QString& extension,
        std::function<void(std::optional<QString> path)> completion) override;

    // The project's main window controller (its first window controller), or null.
    static MainWindowController* mainWindowController(ProjectDocument& project);
    static ToolViewController* toolViewControllerPane(ProjectDocument& project);
};
