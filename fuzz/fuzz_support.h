#pragma once
// Shared pieces of the fuzz targets: a check that turns a broken property into a crash that
// libFuzzer records, and a reader that cuts one fuzz input into the fields a target needs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace netvora::fuzz {

[[noreturn]] inline void CheckFailed(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::abort();
}

// Like assert, but active in every build type (the fuzz build defines NDEBUG).
#define NETVORA_FUZZ_CHECK(condition)                                                              \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::netvora::fuzz::CheckFailed(__FILE__, __LINE__, #condition))

// Reads a fuzz input front to back. Every read past the end gives zeros or an empty piece, so a
// target never has to check the length itself, and any input is a valid program for it.
class InputReader
{
public:
    InputReader(const std::uint8_t *data, std::size_t size) : m_bytes(data, size) {}

    bool Empty() const { return m_bytes.empty(); }
    std::size_t Remaining() const { return m_bytes.size(); }

    std::uint8_t Byte()
    {
        if (m_bytes.empty()) {
            return 0;
        }
        const std::uint8_t byte = m_bytes.front();
        m_bytes = m_bytes.subspan(1);
        return byte;
    }

    // Two bytes, low byte first.
    std::uint16_t Word()
    {
        const std::uint16_t low = Byte();
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(low | (high << 8));
    }

    // The next count bytes, fewer when the input ends first.
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        const std::size_t taken = count < m_bytes.size() ? count : m_bytes.size();
        const auto piece = m_bytes.first(taken);
        m_bytes = m_bytes.subspan(taken);
        return piece;
    }

    // A piece preceded by its two-byte length.
    std::span<const std::uint8_t> Chunk() { return Take(Word()); }

    // A piece preceded by its one-byte length, for names and short texts.
    std::string ShortText() { return AsText(Take(Byte())); }

    std::string TextChunk() { return AsText(Chunk()); }

    std::span<const std::uint8_t> Rest() { return Take(m_bytes.size()); }

    static std::string AsText(std::span<const std::uint8_t> bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

inline std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

} // namespace netvora::fuzz
