/*
 * Serves lines from a FILE through a buffer that grows as needed. Next searches the buffer with
 * memchr and calls Fill when no newline is left. Fill shifts the unread bytes to the front and
 * reads another block behind them. base_ keeps the file offset of buf_[0], so Tell and Seek can
 * work in file offsets.
 */
#include "util/linesource.h"

#include <cstring>

// A block below 16 is raised to 16. When ftell fails, offsets count from 0, and a null file reads
// as already at its end.
LineSource::LineSource(std::FILE* file, std::size_t block) : file_(file), block_(block < 16 ? 16 : block)
{
    long at = file_ ? std::ftell(file_) : -1;
    base_ = at < 0 ? 0 : at;
    if (!file_)
        eof_ = true;
}

bool LineSource::Fill()
{
    if (eof_)
        return false;
    // Keep the unread bytes, drop what was handed out before them.
    if (pos_ > 0) {
        // With pos_ 100 and end_ 150, the 50 unread bytes move to the front, end_ becomes 50 and
        // base_ grows by 100, so Tell gives the same offset.
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        base_ += static_cast<long>(pos_);
        pos_ = 0;
    }
    // Keeps at least block_ bytes free, so a line longer than the buffer makes it grow instead of
    // stalling.
    if (buf_.size() - end_ < block_)
        buf_.resize(end_ + block_);
    std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
        eof_ = true;
        failed_ = std::ferror(file_) != 0;
        return false;
    }
    return true;
}

bool LineSource::Next(std::string_view& line, bool* endedAtEof)
{
    std::size_t scanned = pos_;
    for (;;) {
        const char* start = buf_.data() + scanned;
        const void* nl = scanned < end_ ? std::memchr(start, '\n', end_ - scanned) : nullptr;
        if (nl) {
            std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data());
            std::size_t length = at - pos_;
            if (length > 0 && buf_[at - 1] == '\r')
                --length;
            line = std::string_view(buf_.data() + pos_, length);
            pos_ = at + 1;
            if (endedAtEof)
                *endedAtEof = false;
            return true;
        }
        // Remember how far the search went: Fill moves the unread bytes to
        // the front of the buffer.
        std::size_t searched = end_ - pos_;
        if (!Fill()) {
            if (endedAtEof)
                *endedAtEof = true;
            std::size_t length = end_ - pos_;
            if (length == 0) {
                line = {};
                return false;
            }
            // A last line without a newline also loses one trailing carriage return.
            if (buf_[end_ - 1] == '\r')
                --length;
            line = std::string_view(buf_.data() + pos_, length);
            pos_ = end_;
            return true;
        }
        // Resumes the search after the bytes already searched instead of scanning them again.
        scanned = pos_ + searched;
    }
}

bool LineSource::Next(std::string& line, bool* endedAtEof)
{
    std::string_view view;
    bool any = Next(view, endedAtEof);
    line.assign(view);
    return any;
}

bool LineSource::Seek(long offset)
{
    // An offset equal to base_ plus end_ is inside the buffer: the cursor sits at the end and the
    // next read calls Fill.
    if (offset >= base_ && offset <= base_ + static_cast<long>(end_)) {
        pos_ = static_cast<std::size_t>(offset - base_);
        return true;
    }
    if (!file_ || std::fseek(file_, offset, SEEK_SET) != 0)
        return false;
    base_ = offset;
    pos_ = end_ = 0;
    eof_ = false;
    failed_ = false;
    return true;
}

bool LineSource::AtEnd()
{
    // With the buffer used up, one Fill is tried, so bytes still in the file are not taken for the
    // end.
    return pos_ >= end_ && !Fill() && pos_ >= end_;
}
