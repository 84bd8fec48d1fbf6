/*
 * Opens the file panels that start exports and turns an accepted panel into queued jobs. Every
 * entry point builds an options widget, hands it to runPanel and leaves a handler behind that runs
 * only on acceptance. That handler settles the path or folder first, then calls apply() to store
 * the options in the preferences, and only then enqueues on QorlExportRow. The enqueue calls are
 * given no options, so apply() has to come before them. Exports to several files fix the whole
 * list of paths before the first job is queued.
 */
#include "export/ui/ExportPanels.h"

#include "export/QorlExportRow.h"
#include "export/VideoExportFormat.h"
#include "project/TimelineFiles.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VisualTesting.h"
#include "services/ui/CallbackPopUpButton.h"
#include "subvideo/SubVideoHighlight.h"
#include "timeline/Highlight.h"
#include "timeline/HighlightProtocol.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"
#include "video/AngleLayout.h"
#include "widgets/ExportFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <set>

namespace {

QString panelText(const char* key)
{
    return localizedString(key, "video exporter");
}

QString settingsText(const char* key)
{
    return localizedString(key, "video exporter settings");
}

QString customTitle()
{
    return VideoExportFormats::customTitle();
}

// The tracks feed the accessory's pass-through question, which depends on how many entries this
// returns.
std::vector<std::int32_t> highlightSources(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights)
{
    return HighlightProtocol::usedVideoTrackIDs(highlights);
}

// A modeless, non-native panel with the accessory under its file list; `accepted` gets the chosen paths.
void runPanel(QWidget* parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, const QString& message,
    const std::optional<QString>& defaultName, ExportOptionsAccessory* accessory,
    std::function<void(QFileDialog& panel, ExportOptionsAccessory& accessory)> accepted)
{
    // The panel outlives this function, because open() returns at once; WA_DeleteOnClose frees it
    // when the user accepts or cancels.
    auto* panel = new QFileDialog(parent, message);
    panel->setObjectName(QString::fromLatin1(ExportPanels::panelObjectName));
    // The accessory is added to the dialog's own Qt layout further down, which a native platform
    // dialog would not show.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(mode);
    panel->setFileMode(fileMode);
    if (mode == QFileDialog::AcceptSave) {
        panel->setNameFilter(panelText("Movies (*.mov *.mp4)"));
        // A name typed without an extension gets this suffix from the panel. Names with some other
        // extension pass through and are handled by moviePath.
        panel->setDefaultSuffix(QStringLiteral("mov"));
    } else {
        panel->setLabelText(QFileDialog::Accept, panelText("Export"));
        if (fileMode == QFileDialog::Directory)
            panel->setOption(QFileDialog::ShowDirsOnly);
    }
    ExportFolder::follow(panel);
    if (defaultName)
        panel->selectFile(*defaultName);
    // The accessory arrives without a parent. From here the panel owns it, so it is freed with the
    // panel and the raw pointer in the handler below stays valid as long as the panel does.
    accessory->setParent(panel);
    // rowCount() is one past the last row in use, so the accessory lands below everything else,
    // and the column span gives it the full width.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // The panel is also the context object, so the connection ends with it. Deletion on close is
    // deferred to the event loop, which leaves panel and accessory alive while the handler reads
    // them. Cancelling runs nothing and stores nothing.
    QObject::connect(panel, &QFileDialog::accepted, panel, [panel, accessory, accepted = std::move(accepted)] {
        accepted(*panel, *accessory);
    });
    // Blocks input to the parent window but does not wait for the answer, so whatever the handler
    // needs has to be captured by value.
    panel->open();
}

// A movie file path: anything but mp4 gets the QuickTime extension.
QString moviePath(const QString& chosen)
{
    // The comparison ignores case, so "clip.MP4" stays as it is. Other endings are kept and
    // extended, not replaced: "clip.avi" becomes "clip.avi.mov", and "Match 1.2", whose suffix
    // reads as "2", becomes "Match 1.2.mov".
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("mov") || suffix == QLatin1String("mp4"))
        return chosen;
    return chosen + QStringLiteral(".mov");
}

// Finds the first name in `folder` that is neither on disk nor handed out earlier, and records it
// in `taken`. The set is needed because the queued exports have not written their files yet, so
// the disk alone would give two equal names the same path. With "A.mov" on disk, two calls for
// "A.mov" return "A-1.mov" and "A-2.mov". `fileName` must carry an extension, since the numbered
// form puts one back.
QString freshPath(const QString& folder, const QString& fileName, std::set<QString>& taken)
{
    const QDir dir(folder);
    const QFileInfo info(fileName);
    for (int n = 0;; ++n) {
        // completeBaseName() cuts at the last dot only, so "001. Goal.mov" becomes "001.
        // Goal-1.mov"; baseName() would have kept just "001".
        const QString candidate = dir.filePath(
            n == 0 ? fileName : QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
        // A path found on disk is not inserted, because the test stops there; insert() reports
        // false when an earlier call already took the candidate.
        if (!QFileInfo::exists(candidate) && taken.insert(candidate).second)
            return candidate;
    }
}

} // namespace

// Fills the controls from the stored preferences. `hasHighlights` decides whether overlay texts
// and drawings can be chosen at all; the audio box is usable either way.
ExportOptionsAccessory::ExportOptionsAccessory(bool hasHighlights, std::vector<std::int32_t> sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("exportOptionsAccessory"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(25, 4, 10, 4);
    const auto label = [](const QString& text) {
        auto* field = new QLabel(text);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return field;
    };
    quality = new CallbackPopUpButton(this);
    quality->setObjectName(QStringLiteral("exportQuality"));
    // The order matters: apply() and the lambda below recognise pass-through by index 0, not by
    // its title, so that format has to stay first in the list. The custom entry goes last.
    for (const auto& format : VideoExportFormats::all())
        quality->addItem(format->localizedName);
    quality->addItem(customTitle());
    // The choice is remembered by its displayed title. A title that is not in the list gives -1
    // and falls back to the first entry.
    const int stored = quality->findText(Preferences::get(QStringLiteral("exportQuality"), QString()).toString());
    quality->setCurrentIndex(stored < 0 ? 0 : stored);
    // An option that was never stored starts unticked.
    const auto box = [this](const char* key, const char* name) {
        auto* check = new QCheckBox(this);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(Preferences::getBool(QString::fromLatin1(key), false));
        return check;
    };
    overlay = box("exportWithOverlay", "exportWithOverlay");
    drawings = box("exportWithDrawings", "exportWithDrawings");
    audio = box("exportWithAudio", "exportWithAudio");
    grid->addWidget(label(settingsText("Export quality")), 0, 0);
    grid->addWidget(quality, 0, 1);
    grid->addWidget(label(settingsText("Include overlay text")), 1, 0);
    grid->addWidget(overlay, 1, 1);
    grid->addWidget(label(settingsText("Include drawings")), 2, 0);
    grid->addWidget(drawings, 2, 1);
    grid->addWidget(label(settingsText("Include audio")), 3, 0);
    grid->addWidget(audio, 3, 1);
    grid->setColumnStretch(1, 1);
    if (hasHighlights) {
        // Pass-through copies the samples as they are: nothing can be drawn over them.
        const auto follow = [this](CallbackPopUpButton& button) {
            overlay->setEnabled(button.currentIndex() != 0);
            drawings->setEnabled(button.currentIndex() != 0);
        };
        // The stored quality was selected before the callback existed, so the first state of the
        // boxes is set by hand.
        follow(*quality);
        quality->callback = follow;
    } else {
        // Without highlights both boxes stay off whatever the quality, and no callback is set that
        // could enable them again.
        overlay->setEnabled(false);
        drawings->setEnabled(false);
    }
}

bool ExportOptionsAccessory::apply()
{
    // Stored ahead of the question, so after a refusal the new quality is kept while the three
    // tick boxes below keep their earlier stored values.
    Preferences::set(QStringLiteral("exportQuality"), quality->currentText());
    // Asks only for index 0 with more than one entry in the source list: two tracks with
    // pass-through ask, while one track, an empty list or another quality goes straight on.
    if (quality->currentIndex() == 0 && m_sources.size() > 1
        && !Functions::confirm(localizedString("Exporting video from multiple sources using passthrough may result in "
                                               "corrupt video files. Please use one of the presets or custom to "
                                               "export your videos for sharing or uploading. Are you sure you want "
                                               "to use the passthrough export?",
            "VideoExporter")))
        return false;
    // A disabled box keeps its tick, so with pass-through chosen this can still store true. The
    // user's choice then comes back when another quality is picked.
    Preferences::set(QStringLiteral("exportWithOverlay"), overlay->isChecked());
    Preferences::set(QStringLiteral("exportWithDrawings"), drawings->isChecked());
    Preferences::set(QStringLiteral("exportWithAudio"), audio->isChecked());
    return true;
}

// Works on the bare name; callers add the extension afterwards. Several names that reduce to
// nothing all become "export", and freshPath then tells them apart as "export.mov", "export-1.mov"
// and so on.
QString ExportPanels::safeFileName(const QString& name)
{
    const QString safe = TimelineFiles::safeName(name);
    return safe.isEmpty() ? QStringLiteral("export") : safe;
}

// The result has exactly one path per highlight at the same index, which
// exportHighlightsAsVideoParts relies on when it pairs the two lists. The pointers must not be
// null.
std::vector<QString> ExportPanels::partFiles(
    const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, const QString& folder)
{
    std::vector<QString> files;
    std::set<QString> taken;
    for (size_t i = 0; i < highlights.size(); ++i) {
        const HighlightProtocol& highlight = *highlights[i];
        // The number counts from one and is padded to at least three digits: index 0 gives "001. "
        // and index 999 gives "1000. ". The title is appended after formatting, so a percent sign
        // in it is not read as a format.
        const QString name = VisualTesting::isEnabled()
            ? QStringLiteral("Video ") + highlight.name() + VisualTesting::timestampString()
            : QString::asprintf("%03d. ", int(i + 1)) + highlight.listTitle();
        // The leading number already separates equal titles within one list, so the suffix mostly
        // shows up when a folder is used again: "001. Goal.mov" is then followed by "001.
        // Goal-1.mov".
        files.push_back(freshPath(folder, safeFileName(name) + QStringLiteral(".mov"), taken));
    }
    return files;
}

void ExportPanels::exportHighlightsAsVideo(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights,
    const std::optional<QString>& defaultName, QWidget* parent)
{
    // With nothing to export no panel opens.
    if (highlights.empty())
        return;
    runPanel(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, panelText("Choose the location to save the video."),
        defaultName, new ExportOptionsAccessory(true, highlightSources(highlights)),
        [highlights](QFileDialog& panel, ExportOptionsAccessory& accessory) {
            const QStringList chosen = panel.selectedFiles();
            // The path is tested first, so an answer without a file neither stores options nor
            // asks the pass-through question.
            if (chosen.isEmpty() || !accessory.apply())
                return;
            QorlExportRow::enqueueAngleLayoutExport(highlights, moviePath(chosen.constFirst()));
        });
}

void ExportPanels::exportHighlightsAsVideoParts(
    const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, QWidget* parent)
{
    if (highlights.empty())
        return;
    runPanel(parent, QFileDialog::AcceptOpen, QFileDialog::Directory,
        panelText("Choose the location to save the video parts."), std::nullopt,
        new ExportOptionsAccessory(true, highlightSources(highlights)),
        [highlights](QFileDialog& panel, ExportOptionsAccessory& accessory) {
            const QStringList chosen = panel.selectedFiles();
            // When no folder is selected in the list, the folder the panel is showing is used.
            const QString folder = chosen.isEmpty() ? panel.directory().absolutePath() : chosen.constFirst();
            if (folder.isEmpty() || !accessory.apply())
                return;
            // Worked out only now, because the free names depend on what the chosen folder
            // contains.
            const std::vector<QString> files = partFiles(highlights, folder);
            for (size_t i = 0; i < highlights.size(); ++i) {
                std::shared_ptr<HighlightProtocol> highlight = highlights[i];
                // A sub-video entry is replaced by the highlight it holds before it is exported.
                // Its file name still comes from the entry itself, since partFiles ran on the
                // unchanged list.
                if (auto entry = std::dynamic_pointer_cast<SubVideoHighlight>(highlight))
                    highlight = entry->highlight();
                QorlExportRow::enqueueAngleLayoutExport({ highlight }, files[i]);
            }
        });
}

// Returns pairs because skipped rows leave gaps: the position in the result does not match the
// position in `rows`.
std::vector<std::pair<std::shared_ptr<Row>, QString>> ExportPanels::rowFiles(
    const std::vector<std::shared_ptr<Row>>& rows, const QString& folder)
{
    std::vector<std::pair<std::shared_ptr<Row>, QString>> files;
    std::set<QString> taken;
    for (const auto& row : rows)
        if (!row->highlights().empty())
            files.emplace_back(row, freshPath(folder, safeFileName(row->name()) + QStringLiteral(".mov"), taken));
    return files;
}

void ExportPanels::exportRowVideos(const std::vector<std::shared_ptr<Row>>& rows, QWidget* parent)
{
    if (rows.empty())
        return;
    // The first row stands for all of them when the project is looked up. If its timeline is gone
    // or has no document, no panel opens.
    const std::shared_ptr<Timeline> timeline = rows.front()->timeline().lock();
    TimelineHost* project = timeline ? timeline->document() : nullptr;
    if (!project)
        return;
    // The sources come from the current angle layout, not from the highlights, with one entry per
    // position. Without a layout the list is empty and the pass-through question is never asked.
    std::vector<std::int32_t> sources;
    if (const auto& layout = project->currentAngleLayout())
        for (const auto& position : layout->positions)
            sources.push_back(position.videoTrackID);
    runPanel(parent, QFileDialog::AcceptOpen, QFileDialog::Directory,
        panelText("Choose the location to save the row videos."), std::nullopt,
        new ExportOptionsAccessory(true, sources), [rows](QFileDialog& panel, ExportOptionsAccessory& accessory) {
            const QStringList chosen = panel.selectedFiles();
            const QString folder = chosen.isEmpty() ? panel.directory().absolutePath() : chosen.constFirst();
            if (folder.isEmpty() || !accessory.apply())
                return;
            // The rows' highlights are read when the panel is accepted, so changes made while it
            // was open are included, and a row emptied meanwhile gets no file.
            for (const auto& [row, file] : rowFiles(rows, folder)) {
                std::vector<std::shared_ptr<HighlightProtocol>> highlights(
                    row->highlights().begin(), row->highlights().end());
                // All highlights of a row go into one job and so into one file.
                QorlExportRow::enqueueAngleLayoutExport(highlights, file);
            }
        });
}

void ExportPanels::exportVideoSavePanel(std::shared_ptr<PlayerItem> playerItem,
    std::shared_ptr<Composition> composition, const std::optional<QString>& defaultName, QWidget* parent)
{
    // The accessory gets no highlights and no sources: overlays and drawings are disabled and the
    // pass-through question cannot come up. The handler's copies keep the player item and
    // composition alive until the panel is gone.
    runPanel(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile, panelText("Choose the location to save the video."),
        defaultName, new ExportOptionsAccessory(false, {}),
        [playerItem, composition](QFileDialog& panel, ExportOptionsAccessory& accessory) {
            const QStringList chosen = panel.selectedFiles();
            if (chosen.isEmpty() || !accessory.apply())
                return;
            QorlExportRow::enqueueRowExport(playerItem, composition, moviePath(chosen.constFirst()));
        });
}
