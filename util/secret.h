#pragma once
// A password in the clear, kept in memory that is wiped before it is given
// back: every buffer it ever used is overwritten with zeros when released.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Overwrites n bytes with zeros in a way the compiler keeps.
inline void WipeBytes(void* p, std::size_t n) noexcept
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = 0;
}

template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept
    {
        WipeBytes(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

class SecretText {
public:
    SecretText() { buf_.push_back('\0'); }
    explicit SecretText(std::string_view text) : SecretText() { Assign(text); }
    ~SecretText() { Clear(); }
    SecretText(const SecretText&) = default;
    SecretText& operator=(const SecretText&) = default;

    const char* c_str() const { return buf_.data(); }
    std::string_view View() const { return {buf_.data(), buf_.size() - 1}; }
    std::size_t Size() const { return buf_.size() - 1; }
    bool Empty() const { return Size() == 0; }

    void Assign(std::string_view text) { Replace(0, Size(), text); }
    // Replaces the characters from start up to end (positions clamped to the
    // text) with text.
    void Replace(std::size_t start, std::size_t end, std::string_view text);
    // Overwrites the text with zeros and empties it.
    void Clear();

private:
    std::vector<char, WipingAllocator<char>> buf_;  // always ends in '\0'
};
