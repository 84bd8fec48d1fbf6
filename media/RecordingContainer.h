#pragma once

#include "media/ExportSession.h"
#include "media/MediaTime.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Options handed to the muxer as it opens, by name.
using MuxerOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// How a recording and its live parts are written: the recording's file (its suffix, its muxer and the fragments
// that keep it readable when the recording never finishes) and the segments of the live stream and of the web
// server's streams. The one place to change when recordings are written another way; exports, uploads and
// drag-outs name their own files.
struct RecordingContainer {
    QString suffix; // without the dot
    ExportSession::FileType muxer = ExportSession::FileType::QuickTimeMovie;
    MediaTime fragmentInterval;
    MuxerOptions fragmentOptions;
    QString segmentSuffix; // without the dot
    ExportSession::FileType segmentMuxer = ExportSession::FileType::Mpeg4;

    // A fragmented QuickTime movie recorded in 5 s fragments; live parts and served segments in MPEG-4.
    static const RecordingContainer& standard();

    // "<base>.<suffix>"
    QString fileName(const QString& base) const;
    // "<base>.<segmentSuffix>"
    QString segmentFileName(const QString& base) const;
};
