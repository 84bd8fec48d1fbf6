#include "project/AngleVideoFix.h"

#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Localized.h"
#include "platform/SerialQueue.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "video/AngleVideo.h"
#include "video/AssetChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

// The exports of running fixes by video, so that a second fix or a cancel finds them.
QHash<const AngleVideo*, std::weak_ptr<VideoExporter>>& runningFixes()
{
    static QHash<const AngleVideo*, std::weak_ptr<VideoExporter>> fixes;
    return fixes;
}

QString fixIssuesText(const std::vector<AssetError>& issues)
{
    QStringList texts;
    for (AssetError issue : issues)
        texts << localizedDescription(issue);
    return texts.join(QStringLiteral(", "));
}

struct FixRun {
    QPointer<ProjectDocument> document;
    std::weak_ptr<AngleVideo> video;
    QString original;
    QString target;
    AngleVideoFix::ProgressHandler progress;
    AngleVideoFix::Completion completion;
    bool ended = false;
    bool checking = false;

    void end(const std::optional<QString>& error)
    {
        if (ended)
            return;
        ended = true;
        auto strong = video.lock();
        if (strong) {
            runningFixes().remove(strong.get());
            strong->tryingToFix = false;
            strong->fixError = error;
            if (!error)
                strong->fixProgress = 1;
        }
        if (error)
            logInternal(QStringLiteral("AngleVideoFix"), QStringLiteral("fix failed: ") + *error);
        if (completion)
            completion(error);
    }

    // The written file passed its check: it becomes the angle's video.
    void adopt(const std::vector<AssetError>& issues)
    {
        auto strong = video.lock();
        if (!strong || !document || strong->url != original) {
            QFile::remove(target);
            end(localized("The project changed while the video was fixed.", "video states"));
            return;
        }
        strong->url = target;
        strong->reloadAsset();
        strong->foundIssues = issues;
        strong->needsConversion = false;
        strong->videoSuccessfullyChecked = 1;
        ProjectAngles& angles = document->projectAngles();
        angles.settleLayouts();
        angles.storeAngles();
        angles.updateVideoStateIcon();
        end(std::nullopt);
    }

    void check(const std::shared_ptr<FixRun>& self)
    {
        AssetChecks::checkQueue().async([self] {
            if (!QCoreApplication::instance())
                return;
            const auto issues = AssetChecks::issues(self->target);
            runOnMain([self, issues] {
                if (issues && issues->empty()) {
                    self->adopt(*issues);
                    return;
                }
                // A file that still has issues is no better than the original: it goes, the original stays.
                QFile::remove(self->target);
                self->end(issues ? localized("The fixed file still has issues: %@", "video states", fixIssuesText(*issues))
                                 : localized("The fixed file could not be checked.", "video states"));
            });
        });
    }
};

} // namespace

AngleVideoFix::Kind AngleVideoFix::kind(const std::vector<AssetError>& issues)
{
    for (AssetError issue : issues)
        if (issue != AssetError::unknownContainer && issue != AssetError::notExportable)
            return Kind::reencode;
    return Kind::remux;
}

QString AngleVideoFix::fixedPath(const QString& path)
{
    const QFileInfo file(path);
    return Functions::uniqueFileURL(file.absolutePath(), file.completeBaseName() + QStringLiteral("-fixed.mp4"));
}

bool AngleVideoFix::start(
    ProjectDocument& document, const std::shared_ptr<AngleVideo>& video, ProgressHandler progress, Completion completion)
{
    if (!video || video->fakeVideo || !video->asset)
        return false;
    cancel(*video);
    video->tryingToFix = true;
    video->fixProgress = 0;
    video->fixError.reset();

    auto run = std::make_shared<FixRun>();
    run->document = &document;
    run->video = video;
    run->original = video->url;
    run->target = fixedPath(video->url);
    run->progress = std::move(progress);
    run->completion = std::move(completion);

    const std::shared_ptr<Composition> whole = video->trimmedAsset();
    if (!whole) {
        run->end(localized("The video cannot be read.", "video states"));
        return true;
    }
    auto exporter = VideoExporter::initWithComposition(whole);
    exporter->exportWithAudio = true;
    exporter->exportWithOverlay = false;
    exporter->exportWithDrawings = false;
    exporter->title = QFileInfo(video->url).fileName();
    exporter->progressHandler = [run](const VideoExporter::ErrorPointer& error, float value) {
        if (run->ended || run->checking)
            return;
        if (auto strong = run->video.lock())
            strong->fixProgress = value;
        if (error) {
            run->end(error->localizedDescription());
            return;
        }
        if (run->progress)
            run->progress(value);
        if (value >= 1) {
            run->checking = true;
            run->check(run);
        }
    };
    runningFixes().insert(video.get(), exporter);
    const QString preset = kind(video->foundIssues) == Kind::remux ? QString::fromLatin1(ExportSession::presetPassthrough)
                                                                    : QStringLiteral("FixAngleVideo");
    exporter->exportTo(run->target, false, preset);
    return true;
}

void AngleVideoFix::cancel(const AngleVideo& video)
{
    if (auto running = runningFixes().take(&video).lock())
        running->cancel();
}
