#pragma once
// A fast source of whole lines from an open file.
//
// The file is read in large blocks into a buffer of the source's own, and
// lines are found with memchr.  A line is handed out whole, whatever its
// length: the buffer grows to hold it.  Positions are byte offsets in the
// file, counted from where the file stood when the source was made, so a
// reader can note where a line began and step back to it (within the
// buffer, without touching the file) or hand the offset to somebody who
// opens the file again.
//
// The source takes the file's position once, when it is made, and from then
// on owns the reading: nobody else should read from or seek in the FILE
// while the source is in use.  The caller keeps the file open and closes it.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LineSource {
public:
    static constexpr std::size_t DefaultBlock = 64 * 1024;

    // block: how much to read at a time (a scan that stops early may want
    // less than the default).
    explicit LineSource(std::FILE* file, std::size_t block = DefaultBlock);
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next physical line without its newline and without one carriage
    // return before it; the view stays valid until the next call.  Returns
    // false, with an empty view, when nothing was left to read.  endedAtEof
    // (when given) tells whether the line ran into the end of the file
    // instead of a newline (true also on the false return).
    bool Next(std::string_view& line, bool* endedAtEof = nullptr);
    // The same into a string of the caller's.
    bool Next(std::string& line, bool* endedAtEof = nullptr);

    // Byte offset of the next unread byte.
    long Tell() const { return base_ + static_cast<long>(pos_); }
    // Continues reading at a byte offset: inside the buffer this only moves
    // the cursor, elsewhere the file is positioned and the buffer emptied.
    // False when the file cannot be positioned there.
    bool Seek(long offset);
    // True when every byte of the file has been handed out.
    bool AtEnd();
    // True when reading failed with an error (not merely at the end).
    bool Failed() const { return failed_; }

private:
    // Reads another block behind what the buffer holds; false when nothing
    // more came.
    bool Fill();

    std::FILE* file_;
    std::size_t block_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;  // cursor in buf_
    std::size_t end_ = 0;  // valid bytes in buf_
    long base_ = 0;        // file offset of buf_[0]
    bool eof_ = false;     // the file gave no more bytes
    bool failed_ = false;
};
