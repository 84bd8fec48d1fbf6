#pragma once

#include "imports/SportsCodePackage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Composition;
class ProjectDocument;
class QWidget;
class VideoExporter;

// Turns a read package of another analysis tool into a project, or into a stand-alone playlist: its videos joined
// by modification date and exported at the chosen quality into the project's "videos" folder as its one angle
// "Angle 1", its timeline imported; for a playlist, one item per highlight, written as a stand-alone package.
//
// A project is built under a hidden name beside the target and takes its name only when saved; a playlist's
// intermediate project is built in the temporary folder and removed at the end. A failure or a cancel removes
// what was built, and a package at the target is replaced only once the new one is complete. Main thread; the
// export runs in the export queue.
class SportsCodeConversion : public std::enable_shared_from_this<SportsCodeConversion> {
public:
    enum class Result { project, standalonePlaylist };

    // The quality choices of the save panel, in order, and the export preset of a choice (the first for any other).
    static QStringList qualityTitles();
    static QString presetForQuality(int index);

    // The files ordered by modification date, oldest first; equal dates keep their order, files without a date
    // come first.
    static QStringList sortedByModificationDate(const QStringList& files);
    static QStringList sortedByModificationDate(std::vector<std::pair<QString, std::optional<QDateTime>>> files);
    // The files that still exist, in date order, end to end from 0; none when they cannot be joined.
    static std::shared_ptr<Composition> joinPackageVideos(const QStringList& files);

    struct Outcome {
        bool made = false;
        bool cancelled = false;
        std::optional<QString> error;
        // The package made: the project, or the stand-alone playlist.
        QString result;
        // Parts of a stand-alone playlist that could not be exported.
        int failures = 0;
    };
    struct Observer {
        // The export's progress, 0 to 1.
        std::function<void(float fraction)> progress;
        // The video is exported and the stand-alone playlist's parts are being cut.
        std::function<void()> extractingParts;
    };
    using Completion = std::function<void(const Outcome& outcome)>;

    // `sheetWindow` carries the stand-alone export's progress sheet. The conversion keeps itself until it has ended:
    // the pointer returned is only needed to cancel it.
    static std::shared_ptr<SportsCodeConversion> start(SportsCodePackage package, QString target, Result result,
        int quality, QWidget* sheetWindow, Observer observer, Completion completion);
    // Stops the export (or the step running) and removes what was built.
    void cancel();

    ~SportsCodeConversion();

private:
    SportsCodeConversion() = default;
    void prepare();
    void exported();
    void saved();
    void buildStandalonePlaylist();
    void end(Outcome outcome);

    SportsCodePackage m_package;
    QString m_target;
    Result m_result = Result::project;
    int m_quality = 0;
    QWidget* m_sheetWindow = nullptr;
    Observer m_observer;
    Completion m_completion;
    QString m_building;
    QString m_scratch;
    std::shared_ptr<Composition> m_composition;
    std::shared_ptr<ProjectDocument> m_document;
    std::shared_ptr<VideoExporter> m_exporter;
    bool m_cancelled = false;
    bool m_ended = false;
    // Held from the start to the end: the export's handler only holds the conversion weakly.
    std::shared_ptr<SportsCodeConversion> m_running;
};
