#pragma once

// How a picture's colours are to be read: FFmpeg's colour primaries, transfer characteristic and matrix
// (AVColorPrimaries, AVColorTransferCharacteristic, AVColorSpace; 2 is "unspecified" in all three) and the
// fields of an interlaced picture (0: not known). Carried from decoded sources to composed pictures and on to
// the encoder.
struct VideoColorDescription {
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
    int fieldCount = 0;

    bool isSpecified() const { return primaries != 2 || transfer != 2 || matrix != 2 || fieldCount != 0; }
    bool operator==(const VideoColorDescription&) const = default;
};
