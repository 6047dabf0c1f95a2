#pragma once

#include <string>

class FirebirdConnection;

// Opens the database on its route (runs/LocalRoute.h), the same as every step of a run takes: the
// attachment that decides it is the one that reads, where the local server opens the database.
// Gives the name through the local server where the route leads through it, else empty. Throws
// FirebirdError with the server's message, or the route's refusal, when it cannot be opened.
std::string OpenOnRoute(FirebirdConnection &connection, const std::string &user,
                        const std::string &password, const std::string &database);
