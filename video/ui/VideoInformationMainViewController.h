#pragma once

#include <QWidget>

class AngleVideo;
class QLabel;

// The main pane of the video information window: the facts of one angle video, one text each.
class VideoInformationMainViewController : public QWidget {
    Q_OBJECT
public:
    explicit VideoInformationMainViewController(QWidget* parent = nullptr);

    void clearFields();
    void showInformation(const AngleVideo& video);

    // The shown text of a field by its name ("fileSize", "videoCodec", ...); empty for an unknown name.
    QString fieldText(const QString& field) const;

private:
    QLabel* m_fileSize;
    QLabel* m_fileDuration;
    QLabel* m_videoCodec;
    QLabel* m_videoDisplaySize;
    QLabel* m_videoFPS;
    QLabel* m_videoBitRate;
    QLabel* m_audioCodec;
    QLabel* m_audioChannels;
    QLabel* m_audioSampleRate;
};
