/*
 * Sets the measured rate beside the announced one, which keeps two decimals, and adds the mark and
 * the translated warning.
 */
#include "capture/IPCapture.h"

#include "capture/CaptureDevice.h"
#include "platform/Localized.h"

QString IPCapture::checkFrameRate(int receivedFrameRate) const
{
    return QStringLiteral("%1/%2 fps (%3 %4)")
        .arg(receivedFrameRate)
        .arg(QString::asprintf("%.2f", videoAvgFrameRate()))
        .arg(CaptureDevice::warningMark(), localized("inconsistent fps", "warning during capture if FPS is inconsistent"));
}
