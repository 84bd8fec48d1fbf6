/*
 * Turns each failure of opening or starting a camera into its translated text, which
 * IPCaptureReader::start hands on to its caller.
 */
#include "capture/IPCaptureError.h"

#include "platform/Localized.h"

QString localizedDescription(IPCaptureError error)
{
    switch (error) {
    case IPCaptureError::unableToOpenURL:
        return localized("Unable to open the url", "Unable to open the url");
    case IPCaptureError::noVideoStream:
        return localized("No video stream found", "No video stream found");
    case IPCaptureError::noAudioStream:
        return localized("No audio stream found", "No audio stream found");
    case IPCaptureError::noStreamInfoFound:
        return localized("No stream info found", "No stream info found");
    case IPCaptureError::issueRetrievingContext:
        return localized("An allocated pointer was not available", "An allocated pointer was not available");
    case IPCaptureError::codecNotFound:
        return localized("Codec not found", "Codec not found");
    case IPCaptureError::errorOpeningCodec:
        return localized("Error opening the codec", "Error opening the codec");
    }
    // Reached only by a value outside the enumeration, which gives an empty text. The switch has
    // no default, so compilers can warn when a new failure is left without a text.
    return {};
}
