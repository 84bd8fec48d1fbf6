#pragma once

#include <QHash>
#include <QString>

#include <memory>

class Highlight;
class HighlightProtocol;
class Timeline;

// One project of a multi-project report as its data source reads it. The multi-project report document's
// projects implement it; the source asks on the main thread only.
class ReportProject {
public:
    virtual ~ReportProject() = default;

    virtual bool isEnabled() const = 0;
    // The current timeline of the loaded project; null while it is not loaded or has none.
    virtual std::shared_ptr<Timeline> loadedTimeline() const = 0;
    // Variable name to this project's value.
    virtual QHash<QString, QString> variables() const = 0;
    // The highlight of this project as the report counts it (its name in placeholder form, its events).
    virtual std::shared_ptr<HighlightProtocol> wrap(const std::shared_ptr<Highlight>& highlight) const = 0;

    // What tells this project's highlights from the other projects' in results (ReportHighlightRecord::project):
    // never 0, the same for every source that reads the project.
    virtual int recordNumber() const { return m_recordNumber; }

protected:
    ReportProject();

private:
    int m_recordNumber;
};
