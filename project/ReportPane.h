#pragma once

#include <QString>

// What a document asks of the report pane of its window (a project's, a stand-alone playlist's). Main thread only.
class ReportPane {
public:
    virtual ~ReportPane() = default;

    // Opens the report file and makes it the selected one; false when it could not be opened.
    virtual bool openReport(const QString& path) = 0;
    // Adds an opened report to the pane's list and rebuilds its tab bar.
    virtual void appendReport(const QString& path) = 0;
    // Shows the pane in its window when it is hidden or squeezed to nothing.
    virtual void revealPanel() = 0;
    // The document closes: the pane lets go of its report, canvas and tab bar.
    virtual void documentWillClose() = 0;
    // The shown report computes its results again. A project's reports follow its timeline's changes by
    // themselves; a source that does not announce its changes asks through this.
    virtual void reloadResults() { }
};
