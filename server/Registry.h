#pragma once

#include <string>

// Read-only access to text values below HKEY_LOCAL_MACHINE. One object stands for one open registry
// handle, released when the object goes. Keys are opened, never created.
//
// Only Windows has a registry; its implementation comes with the Windows build. Elsewhere the
// installation search runs without one (NoRegistry) and suites use an in-memory registry.
class Registry
{
public:
    virtual ~Registry() = default;

    // The text value `valueName` of the key `keyPath`, whose parts are separated by backslashes
    // ("SOFTWARE\\FirebirdSQL\\Firebird\\CurrentVersion"). A key that does not open, a missing
    // value and a value that is not text all read as the empty text.
    virtual std::string ReadText(const std::string &keyPath,
                                 const std::string &valueName) const = 0;
};

// A registry without keys: every read is empty.
class NoRegistry : public Registry
{
public:
    std::string ReadText(const std::string &, const std::string &) const override { return {}; }
};
