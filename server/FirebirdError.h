#pragma once

#include <stdexcept>

// An error of the Firebird client: its what() is the message text the server or the library gave,
// or a German text of our own where the library could not be used at all.
class FirebirdError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
