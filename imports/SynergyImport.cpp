/*
 * Pairs the rows of an "Export.csv" with numbered video files and turns them into clips.
 * validateFolder comes first: it reads the table, finds one video per data row and keeps both
 * lists in the same order. clips then walks the two by a shared index, with column fetching cells
 * by header name and readClock turning the clock into seconds. The first problem found in the
 * folder ends the check with an error code, while an incomplete row is only skipped.
 */
#include "imports/SynergyImport.h"

#include "imports/XMLReading.h"
#include "platform/Localized.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// A regular file itself, not a link to one.
bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// "<n>.mp4" directly in the folder, in its "video" folder, else the first found below it without following links.
std::optional<QString> findVideo(const QDir& folder, const QString& name)
{
    for (const QString& candidate : { folder.filePath(name), folder.filePath(QStringLiteral("video/") + name) }) {
        if (isPlainFile(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    }
    QDirIterator walk(
        folder.path(), { name }, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Name filters ignore case by default, so the walk can offer "1.MP4" when "1.mp4" is
        // wanted; the exact comparison drops it.
        if (walk.fileName() == name && isPlainFile(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace

QString SynergyImport::description(SynergyImportError error)
{
    switch (error) {
    case SynergyImportError::InvalidCSV:
        return localized("Invalid CSV file for Synergy import.", "Error during synergy import");
    case SynergyImportError::InvalidVideoCount:
        return localized("Invalid video count, CSV file contains different number of videos than the folder.",
            "Error during synergy import");
    case SynergyImportError::InvalidFolder:
        return localized("Invalid Synergy import folder selected.", "Error during synergy import");
    case SynergyImportError::MissingVideo:
        return localized("Missing a video file in the folder. Please check your video files and CSV file.",
            "Error during synergy import");
    case SynergyImportError::NoClips:
        return localized("The file “Export.csv” holds no clips: it ends after its header line.",
            "Error during synergy import");
    }
    return {};
}

Expected<SynergyImport, SynergyImportError> SynergyImport::validateFolder(const QString& folder)
{
    SynergyImport import;
    const QDir dir(folder);
    import.url = dir.absolutePath();
    import.importFileUrl = dir.absoluteFilePath(QStringLiteral("Export.csv"));
    if (!isPlainFile(import.importFileUrl))
        return SynergyImportError::InvalidFolder;
    import.importCSV = CSV::read(import.importFileUrl);
    if (import.importCSV.error)
        return SynergyImportError::InvalidCSV;
    // A table cut to its header would make an empty playlist without a word.
    if (import.importCSV.data.isEmpty())
        return SynergyImportError::NoClips;
    // Counting starts at 1 to match the file names: the data row at index 0 belongs to "1.mp4".
    // Each row appends its video or ends the check, so videoURLs[i] belongs to data[i], which
    // clips depends on. Videos with higher numbers are not looked for.
    for (qsizetype line = 1; line <= import.importCSV.data.size(); ++line) {
        const auto video = findVideo(dir, QStringLiteral("%1.mp4").arg(line));
        if (!video)
            return SynergyImportError::MissingVideo;
        import.videoURLs.append(*video);
    }
    if (import.videoURLs.size() != import.importCSV.data.size())
        return SynergyImportError::InvalidVideoCount;
    return import;
}

std::optional<QString> SynergyImport::column(const QString& name, const QVariantList& line) const
{
    const qsizetype index = importCSV.headers.indexOf(name);
    // An unknown header, a row too short to reach the column and a cell that is not text all count
    // as no value.
    if (index < 0 || index >= line.size() || line[index].typeId() != QMetaType::QString)
        return std::nullopt;
    return line[index].toString();
}

std::optional<double> SynergyImport::readClock(const QString& clock)
{
    const QStringList parts = clock.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto minutes = XMLReading::strictInteger(parts[0]);
    const auto seconds = XMLReading::strictInteger(parts[1]);
    if (!minutes || !seconds)
        return std::nullopt;
    // "12:34" gives 12 * 60 + 34 = 754 seconds. The minutes become a double before the
    // multiplication, so a huge number cannot overflow an integer.
    return static_cast<double>(*minutes) * 60 + static_cast<double>(*seconds);
}

std::vector<SynergyImport::Clip> SynergyImport::clips(QStringList* skipped) const
{
    std::vector<Clip> clips;
    // A skipped row does not shift the videos, as both lists share the index: with the second row
    // left out, the third still gets "3.mp4".
    for (qsizetype index = 0; index < importCSV.data.size() && index < videoURLs.size(); ++index) {
        const QVariantList& line = importCSV.data[index];
        const auto title = column(QStringLiteral("Title"), line);
        const auto synergy = column(QStringLiteral("Synergy String"), line);
        const auto clock = column(QStringLiteral("Clock"), line);
        if (!title || !synergy || !clock) {
            if (skipped)
                skipped->append(title && !title->isEmpty()
                        ? *title
                        : localized("line %@", "synergy import skipped line",
                            QString::number(
                                index < importCSV.dataLines.size() ? importCSV.dataLines[index] : index + 2)));
            continue;
        }
        Clip clip;
        clip.title = *title;
        // Notes stand in only when Description has no value at all; an empty text there still
        // wins.
        clip.comment = column(QStringLiteral("Description"), line)
                           .value_or(column(QStringLiteral("Notes"), line).value_or(QString()));
        clip.events = synergy->split(QStringLiteral(" > "));
        const auto start = readClock(*clock);
        // An unreadable clock keeps the clip, at 0 seconds; clockRead tells it from a real "0:00".
        clip.start = start.value_or(0);
        clip.clockRead = start.has_value();
        clip.video = videoURLs[index];
        clips.push_back(std::move(clip));
    }
    return clips;
}
