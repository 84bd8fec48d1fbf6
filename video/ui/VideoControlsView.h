#pragma once

#include <QFrame>
#include <QPointer>

class PlayerViewCustom;
class QWheelEvent;

// The bar of the main video's transport controls. The wheel anywhere over it, its sliders and menus included,
// goes to the main video's player view, so that it scrubs as it does over the picture; without a player it is
// dropped.
class VideoControlsView : public QFrame {
    Q_OBJECT
public:
    explicit VideoControlsView(QWidget* parent = nullptr);

    PlayerViewCustom* mainVideoPlayer() const { return m_mainVideoPlayer; }
    void setMainVideoPlayer(PlayerViewCustom* player) { m_mainVideoPlayer = player; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWheel(QObject* object);

    QPointer<PlayerViewCustom> m_mainVideoPlayer;
};
