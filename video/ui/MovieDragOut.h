#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Player;
class QImage;
class QorlExportRow;
class QWidget;

// A movie dragged out of a view as a file. Linux drag and drop carries no promise of a file still to be written, so
// the movie is exported first into a fresh temporary folder (with its row in the export queue) and then dragged as
// that file; a drop target handed the file copies it. An export that fails or is cancelled leaves no file, drops
// nothing and says why. Main thread only; the owner may go away while an export runs.
class MovieDragOut {
public:
    // Queues the export of the movie into `file` and answers its row.
    using Enqueue = std::function<std::shared_ptr<QorlExportRow>(const QString& file)>;
    using Done = std::function<void(const QString& file, const std::optional<QString>& failure)>;

    bool exporting() const { return m_state->exporting; }
    // The last exported file while it is still there and the content was not forgotten since; else empty.
    QString readyFile() const;
    // The content changed: a ready file, and one an export under way is writing, no longer stand for it.
    void forget();

    // Exports into a fresh temporary folder as `fileName`; `done` gets the file, or the reason there is none (then
    // the folder is gone). False when an export is already under way (nothing is queued, `done` is not called).
    bool exportMovie(const QString& fileName, const Enqueue& enqueue, Done done);

    // A drag from `source`: the ready file at once; else the export, then the drag when the left button is still
    // held (else the next drag takes the file). `picture` (asked only while `source` exists) is the drag's image; a
    // failure is shown over `source` as `failureMessage(reason)`.
    void begin(QWidget* source, const QString& fileName, const Enqueue& enqueue, std::function<QImage()> picture,
        std::function<QString(const QString& reason)> failureMessage);

    // Drags `file` from `source`, showing `picture` (none when null).
    static void startDrag(QWidget* source, const QString& file, const QImage& picture);
    // The picture of `player`'s item at its play head; null without one.
    static QImage pictureAtPlayHead(const Player* player);

private:
    struct State {
        bool exporting = false;
        QString file;
        int generation = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
