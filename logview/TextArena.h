#pragma once

#include "platform/LargeBuffer.h"

#include <string_view>
#include <vector>

// Append-only storage for many short texts: they are copied into large blocks that never move, so a
// text's address stays valid as long as the arena lives.
class TextArena
{
public:
    TextArena() = default;
    TextArena(TextArena &&other) noexcept;
    TextArena &operator=(TextArena &&other) noexcept;

    // Copies head and tail, one behind the other, into the arena and returns where they now stand.
    const char *Store(std::string_view head, std::string_view tail = {});

    // Takes over the texts of other, which stay where they are; other is then empty.
    void Adopt(TextArena &&other);

    // Memory its owner no longer needs (a table that grew): the arena writes texts into it before
    // it asks for fresh memory, which costs the system more than reusing memory already touched.
    void Recycle(platform::LargeBuffer block);

private:
    std::vector<platform::LargeBuffer> m_blocks;
    std::vector<platform::LargeBuffer> m_adopted; // no longer written to
    std::vector<platform::LargeBuffer> m_spare; // recycled, not written to yet
    std::size_t m_used = 0; // bytes used in the last block
    std::size_t m_nextBlockSize = 0; // of the next fresh block; 0: the first
};
