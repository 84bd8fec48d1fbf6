#pragma once

#include "reports/MultiProjectLoader.h"

#include <functional>
#include <memory>

class ProjectDocument;

// Reads the packages of multi-project reports as project documents for external use: no window, no autosave, no
// clean-up, no questions or alerts, no checks of the videos. Installed at start-up.
class ExternalProjectLoader : public MultiProjectLoader {
public:
    void load(const QString& path, Completion completion) override;

    // The project at `path` read the same way, handed on (later, on the main thread) once its current timeline
    // has loaded: the outcome, and the document when it is `loaded`. The caller owns it and closes it.
    using DocumentCompletion = std::function<void(Outcome outcome, std::shared_ptr<ProjectDocument> document)>;
    static void loadDocument(const QString& path, DocumentCompletion completion);
};
