#include "project/SynergyPlaylist.h"

#include "media/MediaAsset.h"
#include "platform/AtomicFile.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/PlaylistPackageSettings.h"
#include "project/FileCopy.h"
#include "project/PackagePlacement.h"
#include "project/PlaylistDocument.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "timeline/TimelineJsonFile.h"
#include "video/Angle.h"
#include "video/Angles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <vector>

namespace {

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    return !AtomicFile::write(path, bytes);
}

SynergyPlaylist::Outcome build(const SynergyImport& import, const QString& target, const std::atomic<bool>& cancel,
    const std::function<void(double percent)>& progress)
{
    SynergyPlaylist::Outcome outcome;
    const std::vector<SynergyImport::Clip> clips = import.clips(&outcome.skipped);
    const QFileInfo targetInfo(target);
    const QString building = QDir(targetInfo.absolutePath())
                                 .filePath(QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".partial-")
                                     + Functions::randomString(8));
    const QString videos = QDir(building).filePath(QString::fromLatin1(PlaylistDocument::videosFolderName));
    const auto fail = [&](const QString& error) {
        QDir(building).removeRecursively();
        outcome.error = error;
        return outcome;
    };
    if (!QDir().mkpath(videos))
        return fail(localized(
            "The standalone playlist could not be created in %@.", "synergy import", targetInfo.absolutePath()));
    QJsonArray items;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        if (cancel) {
            QDir(building).removeRecursively();
            outcome.cancelled = true;
            return outcome;
        }
        const SynergyImport::Clip& clip = clips[index];
        const QString name = QStringLiteral("synergy-%1.mp4")
                                 .arg(QString::number(QDateTime::currentMSecsSinceEpoch() / 1000.0, 'f', 6));
        const QString copy = Functions::uniqueFileURL(videos, name, 99);
        if (copy.isEmpty() || !copyFileExclusively(clip.video, copy))
            return fail(localized("The video %@ could not be copied into the standalone playlist.", "synergy import",
                QDir(import.url).relativeFilePath(clip.video)));
        // A copy that gives no angle is not kept.
        const auto asset = MediaAsset::load(copy);
        auto angles = Angles::create(false);
        auto angle = Angle::create(videos, QStringLiteral("Angle 1"), QUuid::createUuid());
        angles->append(angle, true);
        if (!asset || !(*asset)->hasVideo() || !angle->appendVideoFile(QFileInfo(copy).fileName())) {
            QFile::remove(copy);
            outcome.skipped.append(clip.title);
            continue;
        }
        QJsonArray events;
        for (const QString& part : clip.events)
            events.append(QJsonObject { { QStringLiteral("name"), part } });
        items.append(QJsonObject { { QStringLiteral("name"), clip.title }, { QStringLiteral("type"), 0 },
            { QStringLiteral("color"), TimelineJsonFile::colorText(QColor(Qt::lightGray)) },
            { QStringLiteral("start"), clip.start },
            { QStringLiteral("end"), clip.start + (*asset)->duration().seconds() },
            { QStringLiteral("comment"), clip.comment }, { QStringLiteral("events"), events },
            // The item's own angle, so that a package whose videos went missing says which.
            { QStringLiteral("standaloneAngles"), QJsonArray::fromVariantList(angles->dictionaryRepresentation()) },
            { QStringLiteral("standaloneFile"), QFileInfo(copy).fileName() } });
        if (!clip.clockRead)
            outcome.unreadableClocks.append(clip.title);
        if (progress)
            progress(100.0 * double(index + 1) / double(clips.size()));
    }
    const QJsonObject record { { QStringLiteral("name"), targetInfo.completeBaseName() },
        { QStringLiteral("highlights"), items }, { QStringLiteral("version"), fileVersionHeader() } };
    const QString settingsPath = QDir(building).filePath(QString::fromLatin1(PlaylistPackageSettings::fileName));
    if (!writeAtomically(QDir(building).filePath(QString::fromLatin1(PlaylistDocument::recordFileName)),
            QJsonDocument(record).toJson(QJsonDocument::Compact))
        || PropertyList::writeFile(settingsPath, PlaylistPackageSettings::forSave({}, {}))
        || !movePackageIntoPlace(building, target))
        return fail(localized("The standalone playlist could not be written to %@.", "synergy import", target));
    outcome.made = true;
    return outcome;
}

} // namespace

void SynergyPlaylist::make(const SynergyImport& import, const QString& target,
    std::shared_ptr<std::atomic<bool>> cancel, std::function<void(double percent)> progress,
    std::function<void(const Outcome&)> finished)
{
    startOnThreadPool([import, target, cancel, progress, finished] {
        const Outcome outcome = build(import, target, *cancel, [progress](double percent) {
            runOnMain([progress, percent] {
                if (progress)
                    progress(percent);
            });
        });
        runOnMain([finished, outcome] {
            if (finished)
                finished(outcome);
        });
    });
}

std::optional<QString> SynergyPlaylist::summary(const Outcome& outcome, const SynergyImport& import)
{
    QStringList parts;
    const QString comma = QStringLiteral(", ");
    if (outcome.skipped.size() == 1)
        parts << localized("1 clip was left out, its title, Synergy string, clock or video is missing: %@.",
            "synergy import", outcome.skipped.front());
    else if (outcome.skipped.size() > 1)
        parts << localized("%@ clips were left out, their title, Synergy string, clock or video is missing: %@.",
            "synergy import", QString::number(outcome.skipped.size()), outcome.skipped.join(comma));
    if (outcome.unreadableClocks.size() == 1)
        parts << localized("1 clip's clock could not be read, so it starts at 0:00: %@.", "synergy import",
            outcome.unreadableClocks.front());
    else if (outcome.unreadableClocks.size() > 1)
        parts << localized("%@ clips' clocks could not be read, so they start at 0:00: %@.", "synergy import",
            QString::number(outcome.unreadableClocks.size()), outcome.unreadableClocks.join(comma));
    if (parts.isEmpty())
        return std::nullopt;
    return localized("“%@” was read in part. %@", "synergy import", QFileInfo(import.importFileUrl).fileName(),
        parts.join(QLatin1Char(' ')));
}

QString SynergyPlaylist::suggestedName(const SynergyImport& import)
{
    QString name;
    if (!import.importCSV.data.isEmpty())
        name = import.column(QStringLiteral("Game"), import.importCSV.data.front()).value_or(QString());
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? localized("Synergy import", "synergy import") : name;
}
