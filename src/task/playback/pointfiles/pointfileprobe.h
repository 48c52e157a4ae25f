#pragma once
// Whether a point file (LAS, PCD) is one its reader plays, judged from its head alone: the
// window asks before it stops anything for the file, so that a file the reader would refuse (a
// binary PCD, a broken LAS header, a LAZ file, a header without a point) leaves the cloud, the
// point table and a running session as they were. The readers decide again when they read: the
// file may change between the two.
//
// A probe reads only the head of a file, never the whole: it runs on the GUI thread. LAS: the
// header and its records, up to a megabyte of them; PCD: its first kilobytes, up to a megabyte
// where those do not settle it. What the head cannot settle (a PCD header longer than that,
// records past it) is left to the reader.

#include <QString>

// Empty when the reader would read the file; else why not, as the reader says it in the message
// log ("can not open pcd file: only ASCII PCD data is supported"), in the user's language.
QString probe_las_file(const char *path);
QString probe_pcd_file(const char *path);

// The same over a head held in memory: `head` holds the file's first `size` bytes, of a file of
// `file_size` bytes. The entry points of the fuzz targets and tests.
QString probe_las_head(const unsigned char *head, size_t size, unsigned long long file_size);
QString probe_pcd_head(const char *head, size_t size, unsigned long long file_size);

// The bytes of a PCD file's head a probe reads at most, and of a LAS file's records.
constexpr size_t POINT_FILE_PROBE_BYTES = size_t(1) << 20;
