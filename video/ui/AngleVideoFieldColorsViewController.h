#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class AngleVideo;
class AngleVideoFieldColor;
class QHBoxLayout;
class QLabel;
class QSlider;

// The frame and colour editor of the field-colour window: a frame of one angle video, a slider to choose the
// frame, and the video's field colours nearest that time. While selecting, a click on the frame adds the colour
// under the pointer at the shown time; the edits are saved on the video as the analyst's colours when the editor
// moves to another video or ends.
class AngleVideoFieldColorsViewController : public QWidget {
    Q_OBJECT
public:
    explicit AngleVideoFieldColorsViewController(QWidget* parent = nullptr);
    ~AngleVideoFieldColorsViewController() override;

    // Ends the editing of the shown video, then shows the first frame of `video` (none clears the editor).
    void setAngleVideo(const std::shared_ptr<AngleVideo>& video);
    const std::shared_ptr<AngleVideo>& angleVideo() const { return m_video; }
    std::optional<double> time() const { return m_time; }
    // Shows the frame at `time` (seconds of the file) with its colours.
    void showFrame(double time);
    // Shows the current frame again, with the video's colours as they are now.
    void showFrame();

    bool isSelecting() const { return m_isSelecting; }
    void setSelecting(bool selecting);
    // Adds the colour of the frame's pixel at `point` (in the frame's own pixels) at the shown time.
    void pickColor(const QPoint& point);
    // The colours shown for the current time.
    std::vector<QColor> shownColors() const;
    // Saves changed colours on the shown video, then forgets video, frame and time.
    void endEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColors();

    std::shared_ptr<AngleVideo> m_video;
    // The video's colours with the analyst's edits, until they are saved.
    std::shared_ptr<AngleVideoFieldColor> m_edited;
    bool m_changed = false;
    std::optional<double> m_time;
    QImage m_frame;
    bool m_isSelecting = false;
    QLabel* m_picture;
    QSlider* m_slider;
    QLabel* m_timeLabel;
    QWidget* m_swatches;
    QHBoxLayout* m_swatchLayout;
};
