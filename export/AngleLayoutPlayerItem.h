#pragma once

#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Composition;
class HighlightProtocol;
class MainVideoHost;
class MediaAsset;
class PlayerItem;

// A list of highlights as one playable item: the clips follow each other, each laid out over the angles of its
// layout on the tracks 6000 + k (video) and 7000 + k (audio) of one composition, drawn into one picture by the
// layout compositor; still frames become held frames over silence, title slides and images filler pictures.
//
// Built on the main thread: the highlights, their layouts and the angles are read there (a caller elsewhere
// snapshots the highlights on the main thread first).
class AngleLayoutPlayerItem : public std::enable_shared_from_this<AngleLayoutPlayerItem> {
public:
    using Completion = std::function<void(std::shared_ptr<PlayerItem> item)>;
    // Runs `work` on the main thread after `delayMs`; tests put a clock of their own here.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> work)>;

    explicit AngleLayoutPlayerItem(std::vector<std::shared_ptr<HighlightProtocol>> highlights);

    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    // The render size of the last build; (0, 0) before.
    QSizeF angleSize;
    // The composition of the last build (an export writes it out); none before.
    std::shared_ptr<Composition> composition;
    RetryScheduler retryScheduler;

    // While resizing, ranges include the entries' resize rooms and still frames are left out. Never fails as a
    // whole: a step that cannot be made is skipped (and logged where it loses video or sound).
    std::shared_ptr<PlayerItem> makeComposition(bool resizing);
    // Waits, once a second on the main thread, until the project's angles cover the entries (plus the resize reach
    // when resizing, plus a margin), then hands over the built item; nothing after `maximumAttempts` tries, for
    // highlights that are not sub-video entries, or once the project is gone.
    void loadAsync(MainVideoHost* document, bool resizing, int attempt, int maximumAttempts, Completion completion);
    // The bundled "silent.mp3", looked up once (also when it is missing).
    std::shared_ptr<const MediaAsset> getSilentAudio();

private:
    std::optional<std::shared_ptr<const MediaAsset>> m_silentAudio;
};
