#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Angle;
class AngleVideoPlayer;
class PlayerViewCustom;
class QLabel;

// The angle editor's preview of one angle: a player per video of the angle, all driven in project time, and
// the picture of whichever video covers the editor's time (nothing in a gap). Main thread.
class AnglePlayer : public QWidget {
    Q_OBJECT
public:
    AnglePlayer(const std::shared_ptr<Angle>& angle, const QString& title, QWidget* parent = nullptr);
    ~AnglePlayer() override;

    std::shared_ptr<Angle> angle() const { return m_angle.lock(); }
    const std::vector<std::unique_ptr<AngleVideoPlayer>>& players() const { return m_players; }
    PlayerViewCustom* view() const { return m_view; }
    // The player whose video covers `time` (both ends included, the earlier video where two touch).
    AngleVideoPlayer* coveringPlayer(double time) const;

    // Shows the picture at project time `time`; an empty preview when no video covers it. `done` runs once that
    // picture is there, a later seek superseded it or none can come (at once without a covering video).
    void show(double time, std::function<void()> done = {});
    // While paused, its players decode nothing ahead while held (Player::setDecodingAheadHeld).
    void setDecodingAheadHeld(bool held);
    // Starts the covering player at `rate` from `time` unless it plays already; the others pause.
    void play(double time, double rate);
    void pause();
    void setVolume(float volume);

private:
    void attach(AngleVideoPlayer* player);

    std::weak_ptr<Angle> m_angle;
    std::vector<std::unique_ptr<AngleVideoPlayer>> m_players;
    PlayerViewCustom* m_view;
    QLabel* m_title;
    AngleVideoPlayer* m_shown = nullptr;
};
