/*
 * Walks the numeric values of the error enum from 0 up to its count and checks that each one gives
 * its exact text, both from the free function and through the failure object wrapped around it.
 * That object must also hand back the code it was built from. The text table is indexed by the
 * enumerator's value, so its order has to follow the enum's.
 */
#include "capture/CameraEngineError.h"

#include <gtest/gtest.h>

TEST(CameraEngineErrorTest, everyCaseHasItsText)
{
    // Sized by the count: a text too many does not compile, while a text too few leaves a null
    // pointer in the last slot.
    const char* texts[cameraEngineErrorCount] = {
        "The camera could not be added to the capture session",
        "The audio devive could not be added to the capture session",
        "Unable to create video output",
        "Unable to create audio output",
        "Could not create video folder in project",
        "Error while writing video to disk",
        "Not enough diskspace, you need at least 100Mb of free space.",
        "Audio device: runtime error occured",
        "Video device: runtime error occured",
        // Cases 9 and 10 carry a translator comment of their own; the text is the key.
        "Lost connection to the video stream",
        "Reconnected to the video stream",
        "Unable to create video input",
        "The BlackMagic capture devices was removed during capture",
        "Unable to start video or audio stream for BlackMagic capture device",
        "Unable to stop video or audio stream from BlackMagic capture device",
        "The video device was disconnected. Will try to resume when device is available again.",
        "The audio device was disconnected. You will need to restart the capture to enable audio again.",
        "The video device has reconnected.",
        "The video device has reconnected with different settings.",
        "No audio samples came in, starting capture without audio.",
    };
    for (int number = 0; number < cameraEngineErrorCount; ++number) {
        const auto error = CameraEngineError(number);
        EXPECT_EQ(localizedDescription(error), QString::fromUtf8(texts[number])) << number;
        EXPECT_EQ(CameraEngineFailure(error).localizedDescription(), QString::fromUtf8(texts[number]));
        EXPECT_EQ(CameraEngineFailure(error).code(), error);
    }
    // Pins the last case to the index of the twentieth text, so renumbering the enum shows up
    // here.
    EXPECT_EQ(int(CameraEngineError::noAudioSamplesCameIn), 19);
}
