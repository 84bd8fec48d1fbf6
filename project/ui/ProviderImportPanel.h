#pragma once

#include "project/ProjectWindows.h"

#include <QWidget>

class ColorWell;
class QSpinBox;

// The settings view beside the open panel of a provider's event import: colour wells for the home and away team
// and player rows, and the start of each half as hours, minutes, seconds and milliseconds of the video.
class ProviderImportSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit ProviderImportSettingsView(
        const ProjectWindows::ProviderImportSettings& initial, QWidget* parent = nullptr);

    ProjectWindows::ProviderImportSettings settings() const;
    // Hours × 3600 + minutes × 60 + seconds + milliseconds ÷ 1000.
    static double seconds(int hours, int minutes, int seconds, int milliseconds);

private:
    struct TimeFields {
        QSpinBox* hours = nullptr;
        QSpinBox* minutes = nullptr;
        QSpinBox* seconds = nullptr;
        QSpinBox* milliseconds = nullptr;
        double value() const;
    };

    ColorWell* m_homeTeam = nullptr;
    ColorWell* m_awayTeam = nullptr;
    ColorWell* m_homePlayer = nullptr;
    ColorWell* m_awayPlayer = nullptr;
    TimeFields m_firstHalf;
    TimeFields m_secondHalf;
};

// The open panel with that view below its file list; `completion` as ProjectWindows::runProviderImportPanel.
void runProviderImportPanel(const QString& message, const QStringList& nameFilters, bool multiple,
    const ProjectWindows::ProviderImportSettings& initial,
    std::function<void(bool accepted, const QStringList& paths, const ProjectWindows::ProviderImportSettings&)>
        completion);

// A determinate progress window (0-100) with the message.
std::shared_ptr<ProjectWindows::ProgressWindow> showDeterminateProgressWindow(const QString& message);
// The same with a busy indicator.
std::shared_ptr<ProjectWindows::ProgressWindow> showBusyProgressWindow(const QString& message);
