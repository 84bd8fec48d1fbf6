#pragma once

#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "widgets/SkinnedWindowController.h"

#include <QString>

#include <memory>
#include <optional>

class QSplitter;
class TitleSlidesInspectorViewController;
class TitleSlidesMainViewController;
class TitleSlidesMenuViewController;

// The title-slide preset manager: the presets with their layouts, the canvas that shows the selected one and the
// inspector of its style.
class TitleSlidesWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit TitleSlidesWindowController(QObject* parent = nullptr);
    ~TitleSlidesWindowController() override;

    // Makes the playlists' "Edit title slides…" open the one preset window of the process (made on first use).
    static void install();

    QSplitter* contentViewController() const { return m_split; }
    // The panes, when the split has them.
    TitleSlidesMenuViewController* menuViewController() const;
    TitleSlidesMainViewController* mainViewController() const;
    TitleSlidesInspectorViewController* inspectorViewController() const;

    // Shows or hides the preset list.
    void toggleToolbar();
    // Collapses the inspector when it shows, shows it when collapsed.
    void toggleInspector();

    // MARK: - Presets (TitleSlidesWindowCommands.cpp)
    static constexpr const char* presetFileExtension = "Qorltitleslide";
    // A preset file holds the style with its two pictures in base64, each within the picture bound, and little
    // more: a longer file is refused before it is read.
    static constexpr qint64 maximumPresetFileBytes
        = 2 * ((PlaylistTitleSlideStyle::maximumPictureBytes + 2) / 3 * 4) + 1024 * 1024;
    // Asks which style to start from ("System default" or a preset's copy), then the name; adds the preset.
    void addPreset();
    // Adds a preset named `name` with a copy of the preset called `basedOn` (the first of that name), else the
    // default style; none when the store refuses it.
    std::shared_ptr<PlaylistTitleSlidePreset> addPresetNamed(const QString& name, const QString& basedOn);
    // The save panel for the selected preset's style, then exportStyle.
    void exportLayout();
    // The open panel for a preset file, then importFile.
    void importLayout();
    // The selected preset, or the preset of the selected layout; none without a style.
    std::shared_ptr<PlaylistTitleSlidePreset> selectedPreset() const;
    // Writes `style` as a preset file, atomically; the reason when it fails (the old file then stays).
    static std::optional<QString> exportStyle(const PlaylistTitleSlideConfiguration& style, const QString& path);
    // A new preset from a preset file, named after the file; the reason when the file cannot be taken (nothing
    // is added then).
    std::optional<QString> importFile(const QString& path);

private:
    void insertPreset(const std::shared_ptr<PlaylistTitleSlidePreset>& preset);

    QSplitter* m_split;
};
