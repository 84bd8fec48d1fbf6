// The sub-video window's upload to the cloud team service: the entries go to the upload-video form.
#include "subvideo/ui/SubVideoView.h"

#include "cloud/HeskApi.h"
#include "media/Player.h"

void SubVideoView::uploadVideo()
{
    if (!m_player || !m_player->currentItem())
        return;
    const QString name = title.isEmpty() ? QStringLiteral("export") : title;
    HeskApi::shared().showUploadVideoWindow(
        HeskUploadVideo { m_player->currentItem(), nullptr, m_highlights }, name, QPointer<QObject>(this));
}
