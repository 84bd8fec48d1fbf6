#pragma once

#include <QString>

class AngleVideo;
class CompositionTrack;

// The technical facts of one angle video as the video information window shows them. Codec, frame rate, data
// rate and audio come from what the video plays (for a placeholder, its test picture); the picture size from
// the file itself.
struct VideoInformation {
    QString fileSize;
    QString fileDuration;
    QString videoCodec;
    QString videoDisplaySize;
    QString videoFPS;
    QString videoBitRate;
    QString audioCodec;
    QString audioChannels;
    QString audioSampleRate;

    static VideoInformation of(const AngleVideo& video);
};

// The format texts of the source tracks a composition track plays, in order and each once, joined by ",":
// "vide/avc1", "vide/avc1,vide/hvc1". Empty for a track of gaps only.
QString formatDescriptionText(const CompositionTrack& track);
