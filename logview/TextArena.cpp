/*
 * Packs texts one behind the other into large blocks and hands out their addresses. Store writes
 * only to the last of m_blocks, with m_used as its fill level, and turns to a recycled or fresh
 * block when a text does not fit. Adopted blocks are merely kept alive, so addresses into them
 * remain valid.
 */
#include "logview/TextArena.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kFirstBlock = std::size_t(2) << 20;
constexpr std::size_t kLargestBlock = std::size_t(64) << 20;

} // namespace

// m_used goes back to 0 together with the emptied vectors, so other can store again from a new
// block.
TextArena::TextArena(TextArena &&other) noexcept
    : m_blocks(std::move(other.m_blocks)),
      m_adopted(std::move(other.m_adopted)),
      m_spare(std::move(other.m_spare)),
      m_used(std::exchange(other.m_used, 0)),
      m_nextBlockSize(std::exchange(other.m_nextBlockSize, 0))
{
    other.m_blocks.clear();
    other.m_adopted.clear();
    other.m_spare.clear();
}

TextArena &TextArena::operator=(TextArena &&other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_adopted = std::move(other.m_adopted);
        other.m_adopted.clear();
        m_spare = std::move(other.m_spare);
        other.m_spare.clear();
        m_used = std::exchange(other.m_used, 0);
        m_nextBlockSize = std::exchange(other.m_nextBlockSize, 0);
    }
    return *this;
}

const char *TextArena::Store(std::string_view head, std::string_view tail)
{
    const std::size_t size = head.size() + tail.size();
    // A text is never split: if the rest of the block is too small, that rest stays unused.
    if (m_blocks.empty() || m_blocks.back().Size() - m_used < size) {
        // Only the last spare block is tried; one that is too small waits for a later text.
        if (!m_spare.empty() && m_spare.back().Size() >= size) {
            m_blocks.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        } else {
            // Fresh blocks grow with the arena, so a large summary needs few of them.
            m_nextBlockSize = m_nextBlockSize == 0 ? kFirstBlock : m_nextBlockSize;
            // Fresh blocks take 2, 4, 8 and so on up to 64 MiB; a longer text gets a block of its
            // own size.
            m_blocks.emplace_back(std::max(m_nextBlockSize, size));
            m_nextBlockSize = std::min(m_nextBlockSize * 2, kLargestBlock);
        }
        m_used = 0;
    }
    char *target = m_blocks.back().Data() + m_used;
    if (!head.empty())
        std::memcpy(target, head.data(), head.size());
    if (!tail.empty())
        std::memcpy(target + head.size(), tail.data(), tail.size());
    m_used += size;
    return target;
}

void TextArena::Recycle(platform::LargeBuffer block)
{
    if (block.Size() >= kFirstBlock)
        m_spare.push_back(std::move(block));
}

void TextArena::Adopt(TextArena &&other)
{
    if (&other == this)
        return;
    // They must not join m_blocks, because m_used describes the last block there and Store would
    // write at a wrong offset.
    for (auto *blocks : {&other.m_blocks, &other.m_adopted})
        for (platform::LargeBuffer &block : *blocks)
            m_adopted.push_back(std::move(block));
    other.m_blocks.clear();
    other.m_adopted.clear();
    other.m_used = 0;
}
