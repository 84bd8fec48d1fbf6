#pragma once

#include "media/CaptureSample.h"

class DeckLinkDevice;

// What a DeckLink input hands to its capture owner, on the wrapper's capture threads.
class DeckLinkInputDelegate {
public:
    virtual ~DeckLinkInputDelegate() = default;
    virtual void deckLinkCapturedVideo(DeckLinkDevice& device, const CaptureVideoSample& sample) = 0;
    virtual void deckLinkCapturedAudio(DeckLinkDevice& device, const CaptureAudioSample& sample) = 0;
};
