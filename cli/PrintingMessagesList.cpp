#include "cli/PrintingMessagesList.h"

#include <cerrno>
#include <ostream>

void PrintingMessagesList::Add(const std::string &line)
{
    MemoryMessagesList::Add(line);
    print(line);
}

void PrintingMessagesList::Replace(int index, const std::string &line)
{
    MemoryMessagesList::Replace(index, line);
    print(line);
}

void PrintingMessagesList::print(const std::string &line)
{
    if (m_beforeLine)
        m_beforeLine();
    errno = 0;
    m_out << line << '\n' << std::flush;
    if (m_out.good() || m_writeFailed)
        return;
    const int error = errno;
    m_writeFailed = true;
    if (m_onWriteFailure)
        m_onWriteFailure(error);
}
