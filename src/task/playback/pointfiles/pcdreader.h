#pragma once
// Reads ASCII PCD files: of the header only FIELDS (the column names, in order), COUNT (the
// columns each field spans, 1 each where it is missing) and POINTS (the point count) matter, up to
// the line that contains "DATA" (which must say "ascii"); then one point per line. Columns x, y,
// z and intensity are kept, any other is read and dropped; x, y and z must span one column each,
// and an intensity of more than one is dropped. Numbers are read in the C locale whatever the
// user's locale, in every form a program prints them (filevalues.h, read_text_number). Once every
// point is in, the points are kept relative to the file's shift (pointshift.h), taken from where
// the cloud lies: near the origin they are the floats the text gives, as they always were.

#include "playbacksink.h"
#include "pointshift.h"
#include "userpointdata.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PcdReader {
public:
    enum class Error {
        None,
        NotAscii,      // the DATA line is not "ascii"
        InvalidHeader, // no DATA line, no POINTS count of 1 or more, or a COUNT that is not one a field
        AxisCount,     // x, y or z spans more than one column (COUNT)
    };

    // Reads the points of a PCD file held in memory into `out` (at most the POINTS count;
    // fewer when the file ends early). A line that does not parse costs its one point. A row
    // whose x, y or z is nan (PCL writes its clouds' invalid points so) is a point without a
    // position: it counts towards POINTS but is not put in `out`. A nan in a column that is
    // not kept is a value like any other.
    bool read(const char *data, size_t size, PointFrame &out);
    // The same into the frame under way of `out` (its room taken a batch at a time), keeping
    // only the points whose coordinates lie within `view_limit` metres of the shift when it is
    // above 0.
    bool read(const char *data, size_t size, PlaybackSink &out, float view_limit = 0.0f);

    // The same for a file of `file_size` bytes read part by part: begin(), then feed() with
    // the bytes in memory (`last` once they reach the end of the file), which returns how many
    // of them it is done with (whole lines; the caller keeps the rest and feeds it again with
    // what follows), until done(); then finish(), which says what read() says.
    PcdReader();
    ~PcdReader();
    void begin(PlaybackSink &out, float view_limit, uint64_t file_size);
    size_t feed(const char *data, size_t size, bool last);
    bool done() const { return stage_ == Stage::Done || stage_ == Stage::Failed; }
    bool finish();

    Error error() const { return error_; }
    const char *error_text() const;
    size_t bad_lines() const { return bad_lines_; }
    // The header's POINTS count (0 before a header was read): more than read() gives when the
    // file ends early or lines do not parse.
    size_t points_promised() const { return promised_; }
    // Rows read that had no position (see read()).
    size_t no_position() const { return no_position_; }
    // Rows read that parsed, with a position or without.
    size_t rows() const { return rows_; }
    // Points with a position left out by finish(): beyond `view_limit` even relative to the
    // shift.
    size_t left_out() const { return left_out_; }
    // What the points lie relative to (pointshift.h), decided by finish() from where the cloud
    // lies: zero near the origin. It names the file's values, which every point carries: each
    // number to its own digits, and the file's resolution on each axis, the most digits after the
    // point that any row's number has there.
    PointShift shift() const;

    // Called with each data line that does not parse.
    std::function<void(const std::string &line)> on_bad_line;

private:
    enum class Stage { Header, Data, Done, Failed };
    class Batch;
    void header_line(std::string_view line);
    void data_line(std::string_view line);

    Stage stage_ = Stage::Header;
    std::vector<int> fields_;
    std::vector<int> counts_; // empty without a COUNT line
    bool countsBad_ = false;
    std::vector<int> columns_; // what each column of a row is, fields spread over their counts
    bool columns();
    int points_ = -1;
    uint64_t file_size_ = 0;
    uint64_t seen_ = 0; // bytes of the file done with
    PlaybackSink *sink_ = nullptr;
    float view_limit_ = 0.0f;
    std::unique_ptr<Batch> batch_;
    Error error_ = Error::None;
    size_t bad_lines_ = 0;
    size_t promised_ = 0;
    size_t no_position_ = 0;
    size_t rows_ = 0;
    // Every point is put as it would stay beside a first guess of the shift (where the first
    // point lies); finish() knows the shift, and puts again those of a cloud whose shift is
    // another (see pcdreader.cpp).
    void finish_points();
    size_t first_ = 0;   // points the sink's frame held before this file's
    CloudExtent extent_; // of the points with a position, in double
    size_t left_out_ = 0;
    PointShift shift_;
    int decimals_[3] = {-1, -1, -1};
    bool guessed_ = false;                 // the guess is made (at the first point with a position)
    double guess_[3] = {0.0, 0.0, 0.0};    // the shift guessed
    std::unique_ptr<FileValueCodec> near_; // the points' values beside the guess
    std::vector<HeldValues> held_;         // values of the points that cannot carry them beside it
};
