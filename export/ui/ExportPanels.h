#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CallbackPopUpButton;
class Composition;
class HighlightProtocol;
class PlayerItem;
class QCheckBox;
class Row;

// The export options under a file panel: the quality and whether overlay texts, drawings and audio go into the
// file. `sources` are the video tracks the export reads (only their number matters).
class ExportOptionsAccessory : public QWidget {
public:
    ExportOptionsAccessory(bool hasHighlights, std::vector<std::int32_t> sources, QWidget* parent = nullptr);

    // Stores the options; false when the analyst declined the pass-through question (the quality stays stored).
    bool apply();

    CallbackPopUpButton* quality = nullptr;
    QCheckBox* overlay = nullptr;
    QCheckBox* drawings = nullptr;
    QCheckBox* audio = nullptr;

private:
    std::vector<std::int32_t> m_sources;
};

// The file panels that start exports. Each returns at once; the panel's answer queues one export row per file.
class ExportPanels {
public:
    ExportPanels() = delete;

    static constexpr const char* panelObjectName = "exportPanel";

    // One file of the highlights, in order.
    static void exportHighlightsAsVideo(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights,
        const std::optional<QString>& defaultName, QWidget* parent);
    // One file a highlight in a chosen folder: "001. <list title>.mov", ...
    static void exportHighlightsAsVideoParts(
        const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, QWidget* parent);
    // One file a timeline row with highlights, named after the row.
    static void exportRowVideos(const std::vector<std::shared_ptr<Row>>& rows, QWidget* parent);
    // A ready player item over `composition` (the project's video in its layout): no overlays or drawings.
    static void exportVideoSavePanel(std::shared_ptr<PlayerItem> playerItem, std::shared_ptr<Composition> composition,
        const std::optional<QString>& defaultName, QWidget* parent);

    // The files of a parts export into `folder`, in the highlights' order; names already taken there, or by
    // an earlier file of the same list, get "-1", "-2", ...
    static std::vector<QString> partFiles(
        const std::vector<std::shared_ptr<HighlightProtocol>>& highlights, const QString& folder);
    // The file of each row that has highlights, named after the row, in `folder`, taken names avoided as for
    // parts; a row without highlights gets none.
    static std::vector<std::pair<std::shared_ptr<Row>, QString>> rowFiles(
        const std::vector<std::shared_ptr<Row>>& rows, const QString& folder);
    // A file name that stays inside its folder ("export" when nothing of the name is left).
    static QString safeFileName(const QString& name);
};
