#pragma once

#include <QStyledItemDelegate>

#include <memory>

class PlaylistHighlight;

// What a row of the playlist outline shows, read from the item and the five display settings at each fill
// ("playlistDisplayIndex", "playlistDisplayTimes", "playlistDisplayAngle", "playlistDisplayEvents",
// "playlistDisplayComment"; a missing value counts as off). Texts are empty when their setting hides them.
struct PlaylistCellContent {
    QString index;
    QString times;
    QString name;
    QString angle;
    QString comment;
    // Presentation marks: drawings, pause after, repeat ("", "repeat.1" or "repeat"), speed ("" at 1x).
    bool drawing = false;
    bool pause = false;
    QString repeat;
    QString speed;
    // Header rows: the number of items below the group, collapsed ones included, groups not counted.
    int groupCount = 0;
    // Room before the name: the index column (30) and the times column (158 or 90) when shown.
    int indexWidth = 0;
    int timesWidth = 0;
};

// One cell kind per item kind, each with its own fill; the outline's delegate picks the cell by the item's kind.
class PlaylistItemCell {
public:
    virtual ~PlaylistItemCell() = default;
    static constexpr int leftOffset = 40;
    virtual PlaylistCellContent fill(const PlaylistHighlight& item) const = 0;
    virtual void paint(QPainter& painter, const QRect& rect, const PlaylistHighlight& item, bool selected) const;

protected:
    static void fillTimesAndMarks(const PlaylistHighlight& item, PlaylistCellContent& content, bool clipTimes);
};

class PlaylistItemView : public PlaylistItemCell {
public:
    PlaylistCellContent fill(const PlaylistHighlight& item) const override;
};

class PlaylistHeaderView : public PlaylistItemCell {
public:
    PlaylistCellContent fill(const PlaylistHighlight& item) const override;
    void paint(QPainter& painter, const QRect& rect, const PlaylistHighlight& item, bool selected) const override;
};

class PlaylistImageView : public PlaylistItemCell {
public:
    PlaylistCellContent fill(const PlaylistHighlight& item) const override;
};

class PlaylistSlideView : public PlaylistItemCell {
public:
    PlaylistCellContent fill(const PlaylistHighlight& item) const override;
};

// The outline's delegate: rows 40 pixels high, the cell of the item's kind, hidden items painted at 0.1 opacity
// and groups on their colour.
class PlaylistItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;
    explicit PlaylistItemDelegate(QObject* parent = nullptr);

    static const PlaylistItemCell& cellFor(const PlaylistHighlight& item);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Whether a row shows the part of a display setting ("playlistDisplayIndex" is off until chosen, the others on).
bool playlistDisplaySetting(const char* key);
