#pragma once

#include <cstddef>

namespace platform {

// A block of zero-filled memory for bulk data (a loaded log, the summary's rows and texts). Blocks
// of 2 MiB and more are mapped on their own and asked to use huge pages: touching fresh memory page
// by page is otherwise the dominant cost of holding a gigabyte. Smaller blocks come from the heap.
// Throws std::bad_alloc when the memory cannot be had.
class LargeBuffer
{
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer &&other) noexcept;
    LargeBuffer &operator=(LargeBuffer &&other) noexcept;
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    char *Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    void release();

    char *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace platform
