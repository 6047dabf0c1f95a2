#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// An error of the Firebird client: its what() is the message text the server or the library gave,
// or a German text of our own where the library could not be used at all. Code() is the server's
// first error code (isc_network_error, isc_shutdown, ...), 0 for our own texts. Codes() holds
// every error code of the status vector in its order, SystemErrors() the operating system's error
// numbers it carries (EACCES of a file the server may not open).
class FirebirdError : public std::runtime_error
{
public:
    explicit FirebirdError(const std::string &text, long code = 0, std::vector<long> codes = {},
                           std::vector<int> systemErrors = {})
        : std::runtime_error(text),
          m_code(code),
          m_codes(std::move(codes)),
          m_systemErrors(std::move(systemErrors))
    {
    }

    long Code() const { return m_code; }
    const std::vector<long> &Codes() const { return m_codes; }
    const std::vector<int> &SystemErrors() const { return m_systemErrors; }
    bool Holds(long code) const
    {
        for (const long each : m_codes)
            if (each == code)
                return true;
        return m_code == code;
    }
    bool HoldsSystemError(int error) const
    {
        for (const int each : m_systemErrors)
            if (each == error)
                return true;
        return false;
    }

private:
    long m_code;
    std::vector<long> m_codes;
    std::vector<int> m_systemErrors;
};
