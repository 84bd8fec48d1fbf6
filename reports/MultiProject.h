#pragma once

#include "platform/NotificationCenter.h"
#include "reports/MultiProjectLoader.h"
#include "reports/ReportProject.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One project file of a multi-project report: where its package lies, its own variable values, whether it takes
// part, and once loaded the project read for external use with the timeline whose highlights count.
//
// Contract:
// - Main thread only. Every load and timeline switch reads and parses off the main thread (through the installed
//   MultiProjectLoader) and writes its results here on the main thread, where they are read.
// - A load ends loaded (`projectExists`, `document` set) or missing; both set `doneLoading` and post
//   "MultiProjectFinishedLoading" (object: this source) once. A save of the same project in its own window marks the
//   source loading, reads the remembered timeline again and ends loaded, posting at the start and at the end.
class MultiProject : public ReportProject, public std::enable_shared_from_this<MultiProject> {
public:
    // A project file dropped or added to the list; the caller starts its load.
    explicit MultiProject(QString url);
    ~MultiProject() override;
    MultiProject(const MultiProject&) = delete;
    MultiProject& operator=(const MultiProject&) = delete;

    // An entry of a report's "projects" list ({"url", "variables", "isEnabled"}) beside the report at
    // `reportPath` (none for a report without a file), not loaded. Nothing unless "url" is a parseable local file
    // URL.
    static std::shared_ptr<MultiProject> fromEntry(const QJsonObject& entry, const std::optional<QString>& reportPath);
    // The same with its load started (without taking the project's variables).
    static std::shared_ptr<MultiProject> loadingEntry(
        const QJsonObject& entry, const std::optional<QString>& reportPath);

    // The package; after a load the place that was read.
    const QString& url() const { return m_url; }
    void setUrl(QString url) { m_url = std::move(url); }
    bool projectExists() const { return m_projectExists; }
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    // Variable name to this project's value.
    QHash<QString, QString> variables() const override { return m_variables; }
    // The project read, or null.
    MultiProjectLoader::Project* document() const { return m_document.get(); }
    const QString& currentTimeline() const { return m_currentTimeline; }
    bool doneLoading() const { return m_doneLoading; }
    // A folder where the package may also lie under its own name (the report's folder).
    const std::optional<QString>& localUrl() const { return m_localUrl; }
    void setLocalUrl(std::optional<QString> folder) { m_localUrl = std::move(folder); }

    // Starts `loadDocument` on a later turn and returns at once.
    void reload(bool takeVariables);
    // Reads the package at `url`, else the package of that name in `localUrl`. With `takeVariables` the project's
    // replacement values are merged into `variables` (an empty one removes the name).
    void loadDocument(bool takeVariables);
    // Makes another timeline of the loaded project current: true at once for the current name; false later for a
    // name the project lacks (or when it is not loaded); else whether it was read. The completion is not called
    // when the source or its project is gone before the file was read.
    void setCurrentTimeline(const QString& name, std::function<void(bool ok)> completion = {});
    // An absent or empty value removes the name (true when one was removed); the stored value changes nothing
    // (false); any other value is stored (true).
    bool setReplacementValue(const QString& name, const std::optional<QString>& value);
    // Lets go of the project read (written back first when a window of the report edited it).
    void closeDocument();

    // --- as the report's data source reads it
    std::shared_ptr<Timeline> loadedTimeline() const override;
    std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const override;

private:
    void loadCandidate(std::vector<QString> candidates, std::size_t index, bool takeVariables);
    void finishLoading(const QString& path, bool takeVariables, MultiProjectLoader::Outcome outcome,
        std::unique_ptr<MultiProjectLoader::Project> project);
    void adoptLoaded(const QString& path, std::unique_ptr<MultiProjectLoader::Project> project);
    void observeProjectSaves();
    void projectDidSave(const Notification& notification);
    void endLoad();

    QString m_url;
    bool m_projectExists = false;
    bool m_isEnabled = true;
    QHash<QString, QString> m_variables;
    std::unique_ptr<MultiProjectLoader::Project> m_document;
    QString m_currentTimeline;
    bool m_doneLoading = false;
    std::optional<QString> m_localUrl;
    ObserverToken m_saveObserver;
    // Counts the projects read, so that a timeline read of a project since replaced is not taken.
    quint64 m_documentGeneration = 0;
    // Counts the loads started, so that a load overtaken by another (or by a close) is not taken.
    quint64 m_loadGeneration = 0;
};
