/*
 * Builds the list of import formats once and runs the chosen one from its file panel to its
 * reader. A plain format gets an open panel whose single path goes straight to the reader with
 * default settings. A provider format gets a panel filled with the stored colours, and its answer
 * passes through answerProviderPanel, which stores the colours, checks the number of files and
 * then reads. The panels answer through callbacks that hold a reference to the format and a
 * guarded pointer to the project, so the list must stay unchanged once built.
 */
#include "project/ImportFormats.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "project/ProviderImports.h"
#include "project/TimelineImports.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QPointer>

namespace {

using Produces = ImportFormat::Produces;
using Settings = ProjectWindows::ProviderImportSettings;
using OptaKeys = PreferenceIdentifier::Timeline::Import::Opta;
using SciSportsKeys = PreferenceIdentifier::Timeline::Import::SciSports;

// Both MIME names in use for XML, so that a file known under either one can be chosen.
const QStringList xmlTypes { QStringLiteral("application/xml"), QStringLiteral("text/xml") };
const QStringList jsonTypes { QStringLiteral("application/json") };

// A reader of one file.
ImportFormat::Reader oneFile(void (*read)(ProjectDocument&, const QString&))
{
    // Needs at least one path, since front() on an empty list is undefined; choose passes exactly
    // one. The settings are dropped here, so this wrapper suits only formats without a provider
    // panel.
    return [read](ProjectDocument& project, const QStringList& paths, const Settings&) {
        read(project, paths.front());
    };
}

// The values of each entry follow the order of ImportFormat's fields, so a new field there has to
// be appended or added to each entry here.
std::vector<ImportFormat> registeredFormats()
{
    std::vector<ImportFormat> formats;
    formats.push_back({ QStringLiteral("importXML"), "XML timeline…", "Choose the XML file to import as the timeline.",
        "import XML", xmlTypes, std::nullopt, Produces::timelineRecords, oneFile(&TimelineImports::importXMLFile) });
    formats.push_back({ QStringLiteral("importIStatVBall"), "iStatVBall XML…",
        "Choose the XML file to import as the timeline.", "import iStatVBall", xmlTypes, std::nullopt,
        Produces::timelineRecords, oneFile(&TimelineImports::importIStatVBallFile) });
    formats.push_back({ QStringLiteral("importJSON"), "JSON timeline…", "Choose the JSON file to import as a timeline.",
        "import JSON", jsonTypes, std::nullopt, Produces::timelineDictionary,
        oneFile(&TimelineImports::importJSONTimeline) });
    formats.push_back({ QStringLiteral("importCSV"), "CSV timeline…", "Choose the CSV file to import as a timeline.",
        "import CSV", { QStringLiteral("text/csv") }, std::nullopt, Produces::columnMapping,
        oneFile(&TimelineImports::openCSVImportWindow) });
    // The 2 has two effects: the panel lets several files be chosen, and answerProviderPanel
    // insists on exactly two. The reader gets both paths in the order the panel gave them.
    formats.push_back({ QStringLiteral("importOptaSoccer"), "Opta soccer…",
        "Choose the Opta Soccer XML files (match and events) to import as the timeline.", "import OPTA", xmlTypes,
        ImportFormat::ProviderPanel { OptaKeys::optaImportHomeTeamColor, OptaKeys::optaImportAwayTeamColor,
            OptaKeys::optaImportHomePlayerColor, OptaKeys::optaImportAwayPlayerColor, 2,
            "You need to select the 2 Opta XML files containing the match and events information for this game",
            "import OPTA" },
        Produces::timelineDictionary, &ProviderImports::importOptaSoccerFiles });
    // Uses its own lambda instead of oneFile because the reader needs the panel's settings as well
    // as the path.
    formats.push_back({ QStringLiteral("importSciSportsEvents"), "SciSports events…",
        "Choose a SciSports Event Timeline JSON.", "import SciSports Event data", jsonTypes,
        ImportFormat::ProviderPanel { SciSportsKeys::SciSportsImportHomeTeamColor,
            SciSportsKeys::SciSportsImportAwayTeamColor, SciSportsKeys::SciSportsImportHomePlayerColor,
            SciSportsKeys::SciSportsImportAwayPlayerColor, 1,
            "You need to select a SciSports Events file in JSON format", "import SciSports" },
        Produces::timelineDictionary,
        [](ProjectDocument& project, const QStringList& paths, const Settings& settings) {
            ProviderImports::importSciSportsFile(project, paths.front(), settings);
        } });
    formats.push_back({ QStringLiteral("hawkEyeImportVAR"), "HawkEye VAR…",
        "Choose the HawkEye VAR JSON file to import as a timeline.", "import HawkEye VAR", jsonTypes, std::nullopt,
        Produces::timelineDictionary, oneFile(&ProviderImports::importHawkEyeFile) });
    // The list of types is left empty because choose takes the project's own video types for
    // angleVideo.
    formats.push_back({ QStringLiteral("importVideo"), "Video…", "Choose a video file to import...",
        "import video to project", {}, std::nullopt, Produces::angleVideo, oneFile(&TimelineImports::importVideoFile) });
    return formats;
}

// Opaque and in sRGB; the side's default when the colour has no sRGB form.
QColor opaqueColor(const QColor& color, const QColor& fallback)
{
    // An invalid colour stays invalid through toRgb(), which is how the fallback comes into play.
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return fallback;
    rgb.setAlphaF(1);
    return rgb;
}

// The panel's colours as stored, green for the home sides and red for the away sides when none can be read.
Settings storedColors(const ImportFormat::ProviderPanel& panel)
{
    Settings initial;
    initial.homeTeamColor = Preferences::getColor(QString::fromLatin1(panel.homeTeamColorKey), Qt::green);
    initial.awayTeamColor = Preferences::getColor(QString::fromLatin1(panel.awayTeamColorKey), Qt::red);
    initial.homePlayerColor = Preferences::getColor(QString::fromLatin1(panel.homePlayerColorKey), Qt::green);
    initial.awayPlayerColor = Preferences::getColor(QString::fromLatin1(panel.awayPlayerColorKey), Qt::red);
    return initial;
}

// Stores the colours opaque in sRGB and gives back the settings with them.
Settings storeColors(const ImportFormat::ProviderPanel& panel, const Settings& settings)
{
    // Copied whole, so that whatever the settings hold besides the four colours reaches the reader
    // unchanged.
    Settings stored = settings;
    stored.homeTeamColor = opaqueColor(settings.homeTeamColor, Qt::green);
    stored.awayTeamColor = opaqueColor(settings.awayTeamColor, Qt::red);
    stored.homePlayerColor = opaqueColor(settings.homePlayerColor, Qt::green);
    stored.awayPlayerColor = opaqueColor(settings.awayPlayerColor, Qt::red);
    Preferences::set(QString::fromLatin1(panel.homeTeamColorKey), QVariant::fromValue(stored.homeTeamColor));
    Preferences::set(QString::fromLatin1(panel.awayTeamColorKey), QVariant::fromValue(stored.awayTeamColor));
    Preferences::set(QString::fromLatin1(panel.homePlayerColorKey), QVariant::fromValue(stored.homePlayerColor));
    Preferences::set(QString::fromLatin1(panel.awayPlayerColorKey), QVariant::fromValue(stored.awayPlayerColor));
    return stored;
}

} // namespace

// The static is built on the first call and is const afterwards, so references and pointers to its
// entries stay valid while the program runs. named() and the callbacks in choose depend on that.
const std::vector<ImportFormat>& ImportFormats::all()
{
    static const std::vector<ImportFormat> formats = registeredFormats();
    return formats;
}

// Compares the whole name with case. The result points into the shared list, so the caller must
// not delete it.
const ImportFormat* ImportFormats::named(const QString& name)
{
    for (const ImportFormat& format : all()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

// The callbacks below keep `format` by reference and may run after this returns; a caller's local
// copy would be gone by then.
void ImportFormats::choose(const ImportFormat& format, ProjectDocument& project)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    const QString message = localized(format.panelMessage, format.panelComment);
    QPointer<ProjectDocument> guarded(&project);
    if (format.provider) {
        windows->runProviderImportPanel(message, format.fileTypes, format.provider->files > 1,
            storedColors(*format.provider),
            [guarded, &format](bool accepted, const QStringList& paths, const Settings& settings) {
                // A cancelled panel stores nothing, so colours changed in it are lost and the
                // earlier ones are offered next time.
                if (guarded && accepted)
                    answerProviderPanel(format, *guarded, paths, settings);
            });
        return;
    }
    const QStringList types = format.produces == Produces::angleVideo ? project.allowedVideoTypes() : format.fileTypes;
    windows->runOpenPanel(message, types, [guarded, &format](std::optional<QString> path) {
        // The path is wrapped in a list of one, which is what oneFile's front() relies on. A
        // cancelled panel or an empty path ends the import without a message.
        if (guarded && path && !path->isEmpty())
            format.read(*guarded, { *path }, Settings());
    });
}

void ImportFormats::answerProviderPanel(
    const ImportFormat& format, ProjectDocument& project, const QStringList& paths, const Settings& settings)
{
    // `format` must have a provider; the optional is dereferenced without a test.
    const ImportFormat::ProviderPanel& panel = *format.provider;
    const Settings stored = storeColors(panel, settings);
    // For one file a non-empty first path is enough and further ones are tolerated. Otherwise the
    // count must match exactly: with 2 needed, both 1 and 3 files lead to the warning.
    const bool enough = panel.files == 1 ? !paths.isEmpty() && !paths.front().isEmpty() : paths.size() == panel.files;
    if (!enough) {
        Functions::runModalAlert(localized(panel.missingFiles, panel.missingFilesComment),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return;
    }
    // mid(0, 1) cuts a list of three paths to its first, so a reader of one file gets just that.
    format.read(project, panel.files == 1 ? paths.mid(0, 1) : paths, stored);
}
