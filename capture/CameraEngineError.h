#pragma once

#include "platform/Error.h"

#include <QString>

// Every failure and notice of capture, numbered from 0 in this order (the order is part of what owners store
// and compare). A report also carries whether it is an error or an issue that capture survives.
enum class CameraEngineError {
    unableToSetupVideo,
    unableToSetupAudio,
    unableToAddVideoOutput,
    unableToAddAudioOutput,
    unableToCreateVideoFolder,
    videoWriter,
    notEnoughDiskspace,
    runtimeErrorAudio,
    runtimeErrorVideo,
    connectionLostIP,
    connectionReconnectedIP,
    unableToAddVideoInput,
    runtimeErrorDeckLinkStream,
    unableToStartDeckLinkStream,
    unableToStopDeckLinkStream,
    deviceVideoDisconnected,
    deviceAudioDisconnected,
    deviceVideoReconnected,
    deviceSettingsChanged,
    noAudioSamplesCameIn,
};

inline constexpr int cameraEngineErrorCount = 20;

QString localizedDescription(CameraEngineError error);

class CameraEngineFailure : public CodedError<CameraEngineError> {
public:
    using CodedError::CodedError;
};
