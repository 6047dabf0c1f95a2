#include "support/IsqlSession.h"

#include "support/FirebirdTestDatabase.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace firebird_test {

IsqlSession::IsqlSession(const std::string &database)
{
    char name[] = "/tmp/isql-session-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0)
        ::close(fd);
    m_outputFile = name;
    const std::string command = "ISC_USER=SYSDBA ISC_PASSWORD='" + SysdbaPassword()
                                + "' isql-fb -q '" + database + "' > '" + m_outputFile + "' 2>&1";
    m_pipe = ::popen(command.c_str(), "w");
    Send("select count(*) from ITEMS;\n");
    for (int attempt = 0; attempt < 100 && !m_answered; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_answered = Output().find("=====") != std::string::npos;
    }
}

IsqlSession::~IsqlSession()
{
    End();
    ::unlink(m_outputFile.c_str());
}

void IsqlSession::Send(const std::string &text)
{
    if (!m_pipe)
        return;
    std::fputs(text.c_str(), m_pipe);
    std::fflush(m_pipe);
}

void IsqlSession::End()
{
    if (!m_pipe)
        return;
    Send("rollback;\nquit;\n");
    ::pclose(m_pipe);
    m_pipe = nullptr;
}

std::string IsqlSession::Output() const
{
    std::ifstream in(m_outputFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace firebird_test
