#include "cli/PrintingMessagesList.h"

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
    m_out << line << '\n' << std::flush;
}
