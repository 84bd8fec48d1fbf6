/*
 * Decides what the user is told about a capture source before it is used.
 * `checkDeckLinkCaptureSetup` runs its tests in order of priority and returns the first message
 * that applies, so moving a test changes which message wins. `upscalingQuestion` stands apart and
 * looks at the sizes alone. Driver versions go through `compareNumerically`, since plain text
 * order would put "11.10" before "11.4".
 */
#include "capture/CaptureSetupChecks.h"

#include "capture/CameraConnection.h"
#include "capture/CaptureDevice.h"
#include "capture/DeckLinkDeviceBrowser.h"
#include "capture/OutputFormat.h"
#include "platform/Localized.h"

namespace {

const char* const warningComment = "Device selection view warnings/error";

// A run of digits starting at `index`, without its leading zeros; `index` moves past it.
QStringView digitRun(const QString& text, qsizetype& index)
{
    const qsizetype start = index;
    while (index < text.size() && text[index].isDigit())
        ++index;
    QStringView run = QStringView(text).sliced(start, index - start);
    // The last digit is kept, so "000" becomes "0". With the zeros gone, the run with more digits
    // is the larger number.
    while (run.size() > 1 && run.front() == u'0')
        run = run.sliced(1);
    return run;
}

// height ÷ width, 9/16 when either is not above 0.
double ratioOf(const QSizeF& size)
{
    // 1920 × 1080 gives 1080 / 1920 = 0.5625, the same value the fallback uses.
    return size.width() > 0 && size.height() > 0 ? size.height() / size.width() : 0.5625;
}

} // namespace

std::optional<QString> upscalingQuestion(const CameraConnection& connection)
{
    const auto input = connection.knownInputSize();
    const auto format = connection.selectedOutputFormat();
    // One larger side is enough: a 1920 × 1080 input with a 1080 × 1920 output brings the
    // question, because the height grows although the width shrinks.
    if (!input || !format || (format->width <= input->width() && format->height <= input->height()))
        return std::nullopt;
    return localized("The camera %@ sends %@, smaller than its output: when you continue its video is upscaled to "
                     "%@, which might slow down the computer and result in very large files. Are you sure you want "
                     "to continue? We recommend choosing a smaller output first.",
        "Question before capturing with an upscaled camera. args = camera name, input size, output size",
        connection.name,
        QStringLiteral("%1 × %2").arg(qRound(input->width())).arg(qRound(input->height())),
        QStringLiteral("%1 × %2").arg(format->width).arg(format->height));
}

int compareNumerically(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView left = digitRun(a, i);
            const QStringView right = digitRun(b, j);
            // Comparing lengths first avoids converting to a number, so a run of any length cannot
            // overflow: "10" has two digits against one in "4" and is larger.
            if (left.size() != right.size())
                return left.size() < right.size() ? -1 : 1;
            if (const int order = left.compare(right); order != 0)
                return order < 0 ? -1 : 1;
            // `digitRun` has already moved both indexes past their runs; the single steps below
            // would skip a character.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::optional<QString> deckLinkDriverWarning(const std::optional<QString>& apiVersion)
{
    // "10.9.12" differs in its first run, 10 against 11, and brings the warning. "11.10.1" ties on
    // 11, then 10 beats 4, so there is none.
    if (!apiVersion || compareNumerically(*apiVersion, QStringLiteral("11.4.0")) >= 0)
        return std::nullopt;
    return localized(
               "Upgrade your blackmagic drivers to at least version 11.4 in order to capture with it in Quorlane.",
               warningComment)
        + QLatin1Char(' ')
        + localized("The latest drivers are on the support page of Blackmagic Design: "
                    "https://www.blackmagicdesign.com/support",
            warningComment);
}

std::optional<QString> checkDeckLinkCaptureSetup(const CameraConnection& connection)
{
    if (connection.error)
        return connection.error;
    const auto device = connection.captureDevice();
    if (device && device->usbSpeedState() == false) {
        return localized("Device %@ is not connected to a USB 3+ port. Please check your device setup and cables. When "
                         "capturing without changes you may may see issues and unusable video.",
            "Device selection view warnings/error. arg = name of video device", device->name);
    }
    if (device && device->type == CaptureDeviceType::Blackmagic) {
        // No browser or no answer: the DeckLink software is not installed, nothing to warn about.
        const auto browser = DeckLinkDeviceBrowser::make();
        if (auto warning = deckLinkDriverWarning(browser ? browser->apiVersion() : std::nullopt))
            return warning;
    }
    // Without a known input size the checks end here, so the audio warning is reached just by
    // sources whose size is known.
    const auto input = connection.knownInputSize();
    if (!input)
        return std::nullopt;
    const auto format = connection.selectedOutputFormat();
    // With no output chosen this is Qt's invalid size, -1 × -1. It exceeds no input, and `ratioOf`
    // takes it as 9/16, so a 1920 × 1080 input passes while a 640 × 480 one (0.75) gets the ratio
    // message.
    const QSizeF output = format ? format->size() : QSizeF();
    // Exact comparison works for whole sizes of one shape: 720 / 1280 and 1080 / 1920 both give
    // 0.5625. A near miss such as 768 / 1366, about 0.5622, counts as different.
    const bool sameRatio = ratioOf(output) == ratioOf(*input);
    // From a 1280 × 720 input, an output of 1920 × 1080 is upscaled in the same shape, while 1920
    // × 1200 (0.625) is upscaled and clipped.
    if (output.width() > input->width() || output.height() > input->height()) {
        if (!sameRatio) {
            return localized("The input and output size and ratio do not match. When continueing with this setting the "
                             "video will be upscaled and clipping might occur. This might slow down the computer and "
                             "result in very large files!",
                warningComment);
        }
        return localized("The input and output size do not match. When continueing with this setting the video will be "
                         "upscaled. This might slow down the computer and result in very large files!",
            warningComment);
    }
    if (!sameRatio) {
        return localized(
            "The input and output ratio's do not match. When continueing with this setting clipping will occur on the "
            "output video.",
            warningComment);
    }
    return connection.audioWarning();
}
