#pragma once

#include <QString>

// What the project document asks of the report pane of its window. Main thread only.
class ReportPane {
public:
    virtual ~ReportPane() = default;

    // Opens the report file and makes it the selected one; false when it could not be opened.
    virtual bool openReport(const QString& path) = 0;
    // Adds an opened report to the pane's list and rebuilds its tab bar.
    virtual void appendReport(const QString& path) = 0;
    // Shows the pane in its window when it is hidden or squeezed to nothing.
    virtual void revealPanel() = 0;
    // The project closes: the pane lets go of its report, canvas and tab bar.
    virtual void documentWillClose() = 0;
};
