#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Maps size bytes; a block of a huge page or more begins on a huge page boundary, since only whole,
// aligned huge pages can back it.
char *mapAligned(std::size_t size)
{
    const std::size_t slack = kHugePage;
    void *memory
        = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    char *begin = static_cast<char *>(memory);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(begin);
    char *aligned = begin + ((kHugePage - address % kHugePage) % kHugePage);
    if (aligned > begin)
        ::munmap(begin, static_cast<std::size_t>(aligned - begin));
    char *end = begin + size + slack;
    if (aligned + size < end)
        ::munmap(aligned + size, static_cast<std::size_t>(end - (aligned + size)));
    return aligned;
}

} // namespace

LargeBuffer::LargeBuffer(std::size_t size)
{
    if (size == 0)
        return;
    if (size < kHugePage) {
        // Smaller blocks come from the heap, which hands back memory it already has.
        m_data = static_cast<char *>(std::calloc(size, 1));
        if (!m_data)
            throw std::bad_alloc();
        m_size = size;
        return;
    }
    m_data = mapAligned(size);
    m_size = size;
    m_mapped = true;
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are not available the block works all the same.
    ::madvise(m_data, size, MADV_HUGEPAGE);
#endif
}

LargeBuffer::~LargeBuffer()
{
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

LargeBuffer &LargeBuffer::operator=(LargeBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void LargeBuffer::release()
{
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

} // namespace platform
