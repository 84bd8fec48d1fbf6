#pragma once

#include <cstdint>

// What tests set through AssetWriter's ...ForTesting calls, read where the writer encodes (process-wide, as a busy
// machine would be).
namespace assetwritertesthooks {

// Waits while a test holds the video encoder, counted as a picture waiting at the hold, then for as long as a
// test makes each picture's encoding take.
void waitWhileVideoEncodingHeld();
// The number of pictures after which the video encoder fails, or -1.
int videoFailureAfter();
// Whether the refusal pattern refuses the picture offered as the given one.
bool refused(std::int64_t pictureIndex);
// Whether the key refusal pattern refuses the key frame offered to the reserve as the given one.
bool keyRefused(std::int64_t keyIndex);

} // namespace assetwritertesthooks
