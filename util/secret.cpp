#include "util/secret.h"

#include <algorithm>

void SecretText::Replace(std::size_t start, std::size_t end, std::string_view text)
{
    std::size_t size = Size();
    start = std::min(start, size);
    end = std::clamp(end, start, size);
    // Build the new text in a fresh wiping buffer so that no copy of the old
    // or new text is left behind in memory that is not wiped.
    std::vector<char, WipingAllocator<char>> next;
    next.reserve(size - (end - start) + text.size() + 1);
    next.insert(next.end(), buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start));
    next.insert(next.end(), text.begin(), text.end());
    next.insert(next.end(), buf_.begin() + static_cast<std::ptrdiff_t>(end), buf_.end());
    buf_.swap(next);  // the old buffer is wiped when next releases it
}

void SecretText::Clear()
{
    WipeBytes(buf_.data(), buf_.size());
    buf_.assign(1, '\0');
}
