#include "platform/ReplacementFile.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {

ReplacementFile::~ReplacementFile()
{
    discard();
}

void ReplacementFile::discard()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool ReplacementFile::Open(const std::string &path, std::string &error)
{
    discard();
    m_path = path;
    m_failure = 0;
    const std::filesystem::path target(path);
    const std::string name
        = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> temporary(name.begin(), name.end());
    temporary.push_back('\0');
    // mkostemp creates the file with mode 600, whatever the process's mask.
    m_descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        error = DescribeSystemError(errno);
        return false;
    }
    m_temporary = temporary.data();
    return true;
}

bool ReplacementFile::Write(std::string_view bytes)
{
    if (m_descriptor < 0 || m_failure != 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t count = ::write(m_descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            m_failure = count < 0 ? errno : ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool ReplacementFile::Commit(std::string &error)
{
    if (m_descriptor < 0) {
        error = DescribeSystemError(EBADF);
        return false;
    }
    int failure = m_failure;
    if (::close(m_descriptor) != 0 && failure == 0)
        failure = errno;
    m_descriptor = -1;
    if (failure == 0 && ::rename(m_temporary.c_str(), m_path.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        error = DescribeSystemError(failure);
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace platform
