#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MultiProject;
class MultiProjectReportDocument;
class QWidget;
class ReportPane;

// What a multi-project report document asks of its window (the project list, the report panel, the inspector).
// The windows' layer implements it and installs a maker at start-up; without one the document has no window.
// Main thread.
class MultiProjectReportWindow {
public:
    virtual ~MultiProjectReportWindow();

    virtual void setDocument(MultiProjectReportDocument* document) = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // The window sheets go on; null while it has none.
    virtual QWidget* windowForSheet() const = 0;
    // The report panel (opening reports, the tab bar), or null.
    virtual ReportPane* reportPane() const = 0;
    // The report the panel shows first (none: none), opened over the projects as they are.
    virtual void selectReport(const std::optional<QString>& path) = 0;
    // The shown report is computed again over the projects as they are now.
    virtual void reloadSelectedReport() = 0;
    // The project list shows the document's projects again.
    virtual void reloadProjects() = 0;
    // The loading overlay of the report panel.
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    // An edited document without a file is about to close: asks whether to save it (where), not, or not close.
    virtual void askToSaveUntitled(std::function<void(bool shouldClose)> completion) = 0;
    // The document closes: the panes let go of the report, the projects and the canvas.
    virtual void documentWillClose() = 0;

    using Maker = std::function<std::unique_ptr<MultiProjectReportWindow>()>;
    static void install(Maker maker);
    static std::unique_ptr<MultiProjectReportWindow> make();
};
