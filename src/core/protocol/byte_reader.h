#pragma once
// Bounds-checked reads from a received datagram: a field beyond the end is "no value", never an
// out-of-bounds read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace netvora {

// A read-only view of datagram bytes whose every access is checked against the length.
class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }

    bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }

    std::optional<std::uint8_t> At(std::size_t offset) const
    {
        if (!Has(offset, 1)) {
            return std::nullopt;
        }
        return m_bytes[offset];
    }

    std::optional<std::span<const std::uint8_t>> Slice(std::size_t offset, std::size_t count) const
    {
        if (!Has(offset, count)) {
            return std::nullopt;
        }
        return m_bytes.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

} // namespace netvora
