/*
 * Maps a capture error or notice to its text through `localized`, one fixed text per enumerator.
 * The lookup is a single switch that keeps no state of its own. Details of one occurrence, such as
 * a folder or a system error, are not part of the text: the engine hands them over beside the code
 * as the underlying error. The same text serves errors and survivable issues, since that
 * difference travels with the report.
 */
#include "capture/CameraEngineError.h"

#include "platform/Localized.h"

QString localizedDescription(CameraEngineError error)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a text.
    switch (error) {
    case CameraEngineError::unableToSetupVideo:
        return localized("The camera could not be added to the capture session",
            "The camera could not be added to the capture session");
    case CameraEngineError::unableToSetupAudio:
        return localized("The audio devive could not be added to the capture session",
            "The audio devive could not be added to the capture session");
    case CameraEngineError::unableToAddVideoOutput:
        return localized("Unable to create video output", "Unable to create video output");
    case CameraEngineError::unableToAddAudioOutput:
        return localized("Unable to create audio output", "Unable to create audio output");
    case CameraEngineError::unableToCreateVideoFolder:
        return localized("Could not create video folder in project", "Could not create video folder in project");
    case CameraEngineError::videoWriter:
        return localized("Error while writing video to disk", "Error while writing video to disk");
    case CameraEngineError::notEnoughDiskspace:
        return localized("Not enough diskspace, you need at least 100Mb of free space.",
            "Not enough diskspace, you need at least 100Mb of free space.");
    case CameraEngineError::runtimeErrorAudio:
        return localized("Audio device: runtime error occured", "Audio device: runtime error occured");
    case CameraEngineError::runtimeErrorVideo:
        return localized("Video device: runtime error occured", "Video device: runtime error occured");
    case CameraEngineError::connectionLostIP:
        // The two arguments differ in this case and in the reconnect case below, where the second
        // one adds the "IP Capture" prefix; the other cases pass the same words twice.
        return localized("Lost connection to the video stream", "IP Capture: Lost connection to the video stream");
    case CameraEngineError::connectionReconnectedIP:
        return localized("Reconnected to the video stream", "IP Capture: reconnected to the video stream");
    case CameraEngineError::unableToAddVideoInput:
        return localized("Unable to create video input", "Unable to create video input");
    case CameraEngineError::runtimeErrorDeckLinkStream:
        return localized("The BlackMagic capture devices was removed during capture",
            "The BlackMagic capture devices was removed during capture");
    case CameraEngineError::unableToStartDeckLinkStream:
        return localized("Unable to start video or audio stream for BlackMagic capture device",
            "Unable to start video or audio stream for BlackMagic capture device");
    case CameraEngineError::unableToStopDeckLinkStream:
        return localized("Unable to stop video or audio stream from BlackMagic capture device",
            "Unable to stop video or audio stream from BlackMagic capture device");
    // The resuming mentioned here is the work of the engine's reconnect watch, which looks for the
    // same camera; the sound text below offers none, because the engine lets go of a lost
    // microphone.
    case CameraEngineError::deviceVideoDisconnected:
        return localized("The video device was disconnected. Will try to resume when device is available again.",
            "The video device was disconnected. Will try to resume when device is available again.");
    case CameraEngineError::deviceAudioDisconnected:
        return localized(
            "The audio device was disconnected. You will need to restart the capture to enable audio again.",
            "The audio device was disconnected. You will need to restart the capture to enable audio again.");
    case CameraEngineError::deviceVideoReconnected:
        return localized("The video device has reconnected.", "The video device has reconnected.");
    case CameraEngineError::deviceSettingsChanged:
        return localized("The video device has reconnected with different settings.",
            "The video device has reconnected with different settings.");
    case CameraEngineError::noAudioSamplesCameIn:
        return localized("No audio samples came in, starting capture without audio.",
            "No audio samples came in, starting capture without audio.");
    }
    // Reached only by a value outside the enumerators, such as a cast from a stored number of 20
    // or more; the result is then a null QString.
    return {};
}
