#pragma once

#include <QCursor>
#include <QPoint>
#include <QString>

#include <optional>

// The eight resize cursors of the editors' selection handles, each an image resource with an optional property
// list of the same name ("hotx", "hoty": the hot spot in points). Each is made on first use and kept for the
// life of the process; a missing image gives the system's resize cursor of that direction. Main thread only.
class ResizeCursors {
public:
    ResizeCursors() = delete;

    static const QCursor& resizeEast();
    static const QCursor& resizeNorth();
    static const QCursor& resizeNorthEast();
    static const QCursor& resizeSouth();
    static const QCursor& resizeWest();
    static const QCursor& resizeSouthEast();
    static const QCursor& resizeSouthWest();
    static const QCursor& resizeNorthWest();

    // The cursor of the image resource `name` (SVG, else PNG) with the hot spot of its list; nothing without the
    // image.
    static std::optional<QCursor> fromResource(const QString& name);
    // The hot spot that the property list at `path` gives: a number each, else 0; (0, 0) without a readable
    // dictionary.
    static QPoint hotSpot(const QString& path);
};
