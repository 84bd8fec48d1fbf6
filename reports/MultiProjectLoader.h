#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Angles;
struct Notification;
class Timeline;

// What a project of a multi-project report asks of the project layer, which lies above the reports: reading a
// package as a project for external use and what the report reads of it. The project layer implements it and the
// application installs it at start-up; without it nothing is read and every load ends with the project missing.
// Main thread.
class MultiProjectLoader {
public:
    // A package read for a report: no window, no autosave, no clean-up at close. Owned by its source.
    class Project {
    public:
        virtual ~Project();

        virtual QString fileUrl() const = 0;
        // The current timeline; never null.
        virtual std::shared_ptr<Timeline> timeline() const = 0;
        virtual QStringList timelineFiles() const = 0;
        virtual std::optional<QString> currentTimeline() const = 0;
        // The project's variables whose replacement value is set (maybe empty), by name, in the project's order.
        virtual std::vector<std::pair<QString, QString>> replacementValues() const = 0;
        virtual std::shared_ptr<Angles> angles() const = 0;
        // Makes the named timeline current without saving the current one first; `completion` gets whether its
        // file was read, later on the main thread, unless the project is gone by then.
        virtual void loadTimeline(const QString& name, std::function<void(bool loaded)> completion) = 0;
        // Whether a "DocumentDidSave" comes from another project document of the same file (two documents without
        // a file count as the same file).
        virtual bool isOtherCopyOfSameFile(const Notification& didSave) const = 0;
        // The report lets go of the copy: written back first when something shown from it (a sub-video's
        // drawings) edited it, then closed. `completion` runs once it is closed.
        virtual void close(std::function<void()> completion) { completion(); }
    };

    enum class Outcome {
        // The package could not be read (missing, damaged, not a project): nothing was shown.
        notRead,
        // The package was read but its current timeline was not.
        timelineFailed,
        loaded,
    };
    // Runs once on the main thread, later; `project` is set only for `loaded`.
    using Completion = std::function<void(Outcome outcome, std::unique_ptr<Project> project)>;

    virtual ~MultiProjectLoader();

    // Starts reading the package at `path`; the timeline file is read and parsed off the main thread.
    virtual void load(const QString& path, Completion completion) = 0;

    // The installed implementation, or nullptr.
    static MultiProjectLoader* shared();
    static void install(std::unique_ptr<MultiProjectLoader> loader);
};
