#pragma once

#include <QFrame>
#include <QSizeF>

#include <vector>

class CameraConnection;
class QLabel;
class QProgressBar;
class VerticalLevelIndicator;
class VideoPreviewView;
struct CaptureVideoSample;

// The live preview tile of one capture source: its name, a spinner until a picture arrives, the picture at the
// source's aspect ratio on black, one upright level meter per enabled sound channel, an icon with the setup
// check's warning as tool tip, and a warning icon with a text while the source fails. Main thread only.
class PreviewCollectionViewitem : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* identifier = "PreviewCollectionViewitem";
    static constexpr int previewWidth = 320;
    static constexpr int previewHeight = 180;
    static constexpr double unknownAspectRatio = 0.5625;

    explicit PreviewCollectionViewitem(QWidget* parent = nullptr);

    QWidget* previewView = nullptr;
    VideoPreviewView* videoPreviewView = nullptr;
    QLabel* sourceName = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* configError = nullptr;
    QLabel* warning = nullptr;
    QLabel* warningText = nullptr;
    QSizeF videoSize { 16, 9 };
    int enabledAudioChannels = 0;
    std::vector<VerticalLevelIndicator*> audioChannelIndicators;

    // Height / width; 0.5625 unless both are positive.
    static double aspectRatio(double width, double height);

    void configure(const CameraConnection& connection);
    // The mark of the connection's setup issue (an upscaled output, a slow port), with the issue as its tip.
    void showConfigIssue(const CameraConnection& connection);
    // Back to the state of a new tile, before it is configured for another place: no warning, selection, border
    // or picture, and its picture view counting afresh.
    void prepareForReuse();
    void showWarning();
    void hideWarning();
    void showNotInPresetWarning();
    void rebuildAudioIndicators();
    void setAudioLevel(int channel, float level);
    // Shows the frame in the picture and ends the spinner.
    void enqueue(const CaptureVideoSample& sample);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isShowingWarning() const;
    // The camera went away: pictures it sent before, still on their way, do not take the warning down; its
    // return does.
    bool sourceAway = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutOverlays();

    bool m_selected = false;
};
