#pragma once

#include <stdexcept>
#include <string>

// An error of the Firebird client: its what() is the message text the server or the library gave,
// or a German text of our own where the library could not be used at all. Code() is the server's
// first error code (isc_network_error, isc_shutdown, ...), 0 for our own texts.
class FirebirdError : public std::runtime_error
{
public:
    explicit FirebirdError(const std::string &text, long code = 0)
        : std::runtime_error(text), m_code(code)
    {
    }

    long Code() const { return m_code; }

private:
    long m_code;
};
