/*
 * Turns the route decision into an open connection: DecideLocalRoute is handed the connection and
 * may already have opened it, so the local server's route opens it only if it is still closed.
 */
#include "health/OpenOnRoute.h"

#include "runs/LocalRoute.h"
#include "server/FirebirdConnection.h"

std::string OpenOnRoute(FirebirdConnection &connection, const std::string &user,
                        const std::string &password, const std::string &database)
{
    const RouteDecision route = DecideLocalRoute(user, password, database, &connection);
    switch (route.route) {
    case LocalRoute::eLocalServer:
        if (!connection.IsOpen())
            connection.Open(route.served); // the server refused at first: its answer is the error
        return route.served;
    case LocalRoute::eRefused: {
        std::string text;
        // Joins the refusal lines with single spaces, because the exception carries one text.
        for (const std::string &line : route.refusal)
            text += (text.empty() ? "" : " ") + line;
        throw FirebirdError(text);
    }
    case LocalRoute::eAsNamed:
    case LocalRoute::eOwnEngine:
        connection.Open(database);
        return {};
    }
    return {};
}
