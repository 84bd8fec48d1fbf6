#include "project/ExternalProjectLoader.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/ThreadPoolWork.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "scheme/HighlightVariable.h"

#include <chrono>
#include <deque>

namespace {

class ExternalProject : public MultiProjectLoader::Project {
public:
    explicit ExternalProject(std::shared_ptr<ProjectDocument> document)
        : m_document(std::move(document))
    {
    }

    QString fileUrl() const override { return m_document->fileUrl(); }
    std::shared_ptr<Timeline> timeline() const override { return m_document->timeline(); }
    QStringList timelineFiles() const override { return m_document->timelineFiles(); }
    std::optional<QString> currentTimeline() const override { return m_document->currentTimeline(); }
    std::vector<std::pair<QString, QString>> replacementValues() const override
    {
        std::vector<std::pair<QString, QString>> values;
        for (const auto& variable : m_document->variables()) {
            if (variable && variable->replacementName())
                values.emplace_back(variable->name(), *variable->replacementName());
        }
        return values;
    }
    std::shared_ptr<Angles> angles() const override { return m_document->angles(); }
    void loadTimeline(const QString& name, std::function<void(bool loaded)> completion) override
    {
        TimelineFiles::loadTimeline(*m_document, name, false, true, std::move(completion));
    }
    bool isOtherCopyOfSameFile(const Notification& didSave) const override
    {
        if (!didSave.object || didSave.object == static_cast<const void*>(m_document.get()))
            return false;
        const QString saved = didSave.userInfo.value(QString::fromLatin1(ProjectDocument::didSaveFileKey)).toString();
        return saved == m_document->fileUrl();
    }

    void close(std::function<void()> completion) override
    {
        const auto document = m_document;
        if (!document->isDocumentEdited() || document->fileUrl().isEmpty()) {
            document->close();
            completion();
            return;
        }
        document->saveDocument([document, completion = std::move(completion)](const std::optional<Error>&) {
            document->close();
            completion();
        });
    }

private:
    std::shared_ptr<ProjectDocument> m_document;
};

// What one load holds until its first timeline has been read.
struct PendingLoad {
    std::shared_ptr<ProjectDocument> document;
    ExternalProjectLoader::DocumentCompletion completion;

    void finish(MultiProjectLoader::Outcome outcome)
    {
        auto done = std::move(completion);
        completion = nullptr;
        auto loaded = std::move(document);
        if (done)
            done(outcome, outcome == MultiProjectLoader::Outcome::loaded ? std::move(loaded) : nullptr);
    }
};

// The main thread's part of starting a load (making the document, reading its settings and angles) runs in turns of
// the main loop of at most `startTurnMs` (at least one start each): the sources of a report start together, and in
// one turn all ten would hold the loop for as long as the ten of them take. Those left wait for the next turn.
constexpr double startTurnMs = 4;

void startInTurns(std::function<void()> start)
{
    static std::deque<std::function<void()>> waiting;
    static bool running = false;
    struct Turns {
        static void next()
        {
            const auto begin = std::chrono::steady_clock::now();
            while (!waiting.empty()) {
                auto first = std::move(waiting.front());
                waiting.pop_front();
                first();
                if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count()
                    >= startTurnMs)
                    break;
            }
            if (waiting.empty()) {
                running = false;
                return;
            }
            runOnMain(&Turns::next);
        }
    };
    if (!isMainThread()) {
        runOnMain([start = std::move(start)]() mutable { startInTurns(std::move(start)); });
        return;
    }
    waiting.push_back(std::move(start));
    if (running)
        return;
    running = true;
    runOnMain(&Turns::next);
}

} // namespace

void ExternalProjectLoader::load(const QString& path, Completion completion)
{
    loadDocument(path, [completion = std::move(completion)](Outcome outcome, std::shared_ptr<ProjectDocument> document) {
        std::unique_ptr<MultiProjectLoader::Project> project;
        if (document)
            project = std::make_unique<ExternalProject>(std::move(document));
        completion(outcome, std::move(project));
    });
}

void ExternalProjectLoader::loadDocument(const QString& path, DocumentCompletion completion)
{
    // The package's files, its videos' and its current timeline's among them, are read on a worker: the main
    // thread makes the document from what was read.
    startOnThreadPool([path, completion = std::move(completion)]() mutable {
        auto files = std::make_shared<ProjectPackageFiles>(ProjectPackageFiles::readForExternalUse(path));
        startInTurns([path, files, completion = std::move(completion)]() mutable {
            auto pending = std::make_shared<PendingLoad>();
            pending->document = std::make_shared<ProjectDocument>();
            pending->completion = std::move(completion);
            ProjectDocument& document = *pending->document;
            document.setLoadingForExternalUse(true);
            // Handed on later: the document is still inside its own call, and a failed one goes with `pending`.
            document.setTimelineLoaded([pending](bool loaded) {
                runOnMain([pending, loaded] { pending->finish(loaded ? Outcome::loaded : Outcome::timelineFailed); });
            });
            document.readPackageFilesInBackground(path, QString::fromLatin1(ProjectDocument::typeName),
                std::move(*files), [pending](const std::optional<Error>& error) {
                    if (!error)
                        return;
                    // Later, also for a package refused at once; the document lets go of the completion above.
                    if (pending->document)
                        pending->document->setTimelineLoaded(nullptr);
                    runOnMain([pending] { pending->finish(Outcome::notRead); });
                });
        });
    });
}
