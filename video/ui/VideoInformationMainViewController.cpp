/*
 * Lays out one row per fact, a title beside a selectable value label, and fills the values from a
 * VideoInformation made of the video. Each value label's object name is also its key, by which
 * fieldText finds it again. The labels are made once in the constructor; clearFields and
 * showInformation only replace their texts, both covering the same nine, so nothing of an earlier
 * video stays behind.
 */
#include "video/ui/VideoInformationMainViewController.h"

#include "platform/Localized.h"
#include "video/AngleVideo.h"
#include "video/VideoInformation.h"

#include <QFormLayout>
#include <QLabel>

VideoInformationMainViewController::VideoInformationMainViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoInformationMainViewController"));
    auto* form = new QFormLayout(this);
    // The name is the lookup key and the title the visible text; this widget owns the label, so
    // the member pointer needs no delete.
    const auto addField = [this, form](const char* name, const QString& title) {
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(title, value);
        return value;
    };
    m_fileSize = addField("fileSize", localized("File size:", "video information window"));
    m_fileDuration = addField("fileDuration", localized("Duration:", "video information window"));
    m_videoCodec = addField("videoCodec", localized("Video codec:", "video information window"));
    m_videoDisplaySize = addField("videoDisplaySize", localized("Size:", "video information window"));
    m_videoFPS = addField("videoFPS", localized("Frame rate:", "video information window"));
    m_videoBitRate = addField("videoBitRate", localized("Bit rate:", "video information window"));
    m_audioCodec = addField("audioCodec", localized("Audio codec:", "video information window"));
    m_audioChannels = addField("audioChannels", localized("Audio channels:", "video information window"));
    m_audioSampleRate = addField("audioSampleRate", localized("Sample rate:", "video information window"));
    clearFields();
}

void VideoInformationMainViewController::clearFields()
{
    // A field added to the form belongs in this list too, or it keeps the last video's text when
    // the selection is emptied.
    for (QLabel* field : { m_fileSize, m_fileDuration, m_videoCodec, m_videoDisplaySize, m_videoFPS, m_videoBitRate,
             m_audioCodec, m_audioChannels, m_audioSampleRate })
        field->clear();
}

void VideoInformationMainViewController::showInformation(const AngleVideo& video)
{
    const VideoInformation shown = VideoInformation::of(video);
    m_fileSize->setText(shown.fileSize);
    m_fileDuration->setText(shown.fileDuration);
    m_videoCodec->setText(shown.videoCodec);
    m_videoDisplaySize->setText(shown.videoDisplaySize);
    m_videoFPS->setText(shown.videoFPS);
    m_videoBitRate->setText(shown.videoBitRate);
    m_audioCodec->setText(shown.audioCodec);
    m_audioChannels->setText(shown.audioChannels);
    m_audioSampleRate->setText(shown.audioSampleRate);
}

QString VideoInformationMainViewController::fieldText(const QString& field) const
{
    // The name must match exactly: "videoFPS" finds its label, "videofps" gives an empty text.
    const auto* label = findChild<QLabel*>(field, Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}
