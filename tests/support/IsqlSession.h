#pragma once

#include <cstdio>
#include <string>

namespace firebird_test {

// An application at work: an isql-fb session as SYSDBA that has read table ITEMS and keeps its
// transaction open until it is ended. Given "localhost:" + path it is attached through the local
// server, given a path through its own embedded engine, which then holds the file.
class IsqlSession
{
public:
    // Starts the session and returns once isql has answered its first query (or after ten
    // seconds; Answered() tells).
    explicit IsqlSession(const std::string &database);
    ~IsqlSession();
    IsqlSession(const IsqlSession &) = delete;
    IsqlSession &operator=(const IsqlSession &) = delete;

    bool Answered() const { return m_answered; }
    void Send(const std::string &text);
    // Rolls back, quits and waits for isql to end. What it printed stays readable.
    void End();
    // Everything isql printed so far.
    std::string Output() const;

private:
    FILE *m_pipe = nullptr;
    std::string m_outputFile;
    bool m_answered = false;
};

} // namespace firebird_test
