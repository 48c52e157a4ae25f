#pragma once
// The readers of point files, one per format (LAS, PCD), as the packet files have theirs
// (packetfile.h): each reads its file a part at a time through FileChunks and decodes the points
// straight into the frame under way of a sink, so the file is never in memory whole beside its
// frame. Once every point is in, the reader decides the file's shift from where its cloud lies
// (pointshift.h) and finishes the points in place, relative to it. Points no view can place
// even then are left out, and said. A reader leaves the frame open: its caller tells the file's
// shift and then ends the frame at 100.
//
// What a reader has to say goes through `say`, in the readers' own words (the translation
// context "PointFileReader"); damage is not said for a request left (the sink stopped).

#include "playbacksink.h"
#include "pointshift.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class FileChunks;

// The largest point file a reader takes, in bytes: playback's bound for every file
// (PlaybackProc::kMaxBytes, which is checked to be the same).
constexpr uint64_t POINT_FILE_MAX_BYTES = uint64_t(100) * 1024 * 1024;

using PointFileSay = std::function<void(int type, const QString &text)>;

// Why a reader refused a file (LasReader::error_text, PcdReader::error_text), in the user's
// language: the readers keep their English words for the trace.
QString point_file_reason(const std::string &reason);

// True when the file was read, with `shift` the shift of its points (pointshift.h). False when it
// cannot be opened or is no file of the format: the frame is left untold.
using PointFileReader = bool (*)(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say,
                                 PointShift &shift);

// The shift carries the file's grid (its scale and offset), and the digits they give.
bool read_las_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say, PointShift &shift);
// The shift is the reader's (PcdReader::shift).
bool read_pcd_points(const char *path, FileChunks &in, PlaybackSink &sink, const PointFileSay &say, PointShift &shift);
