#pragma once

#include "health/AttachmentInfo.h"
#include "server/FirebirdConnection.h"

#include <cstdint>
#include <string>
#include <vector>

class FirebirdLibrary;

// An attachment of the program's own to one database, opened on the database's route, through
// which it reads who else is attached (MON$ATTACHMENTS, MON$TRANSACTIONS, MON$STATEMENTS), ends
// one attachment or cancels one running statement. Never through a tool's text; the ids go to
// the server as parameters. Neither its own attachment nor one of the server's own (garbage
// collector, cache writer) is ended.
class DatabaseAttachments
{
public:
    DatabaseAttachments(FirebirdLibrary &library, std::string user, std::string password);

    // Attaches on the database's route; throws FirebirdError with the server's message.
    void Open(const std::string &database);
    // The name through the local server where the route leads through it, else empty.
    const std::string &Served() const { return m_served; }
    // The id of this object's own attachment.
    std::int64_t OwnAttachmentId();

    // Every attachment but the own one, by id, read in one read-only read-committed transaction
    // that is committed at once. Throws FirebirdError.
    std::vector<AttachmentInfo> Read();

    // Ends attachment `id` (DELETE FROM MON$ATTACHMENTS) and reads back, for up to `wait`
    // milliseconds, that it is gone. Refuses the own attachment, the server's own ones and an id
    // that is not attached. Never throws: a server's error is part of the conclusion.
    AttachmentEnding EndAttachment(std::int64_t id, int wait = 5000);
    // Cancels statement `id` (DELETE FROM MON$STATEMENTS) and reads back, for up to `wait`
    // milliseconds, that it no longer runs; its attachment stays. Refuses statements of the own
    // attachment and of the server's own ones and an id that is not there. Never throws.
    AttachmentEnding CancelStatement(std::int64_t id, int wait = 5000);

private:
    std::string m_user;
    std::string m_password;
    FirebirdConnection m_connection;
    std::string m_database;
    std::string m_served;
};

// Reads the attachments of one database through its own attachment: the server's message as the
// error where it cannot be opened or read.
AttachmentsReading ReadAttachments(FirebirdLibrary &library, const std::string &user,
                                   const std::string &password, const std::string &database);
// Ends one attachment of a database (DatabaseAttachments::EndAttachment); a database that cannot
// be opened is a failure with the server's message.
AttachmentEnding EndAttachment(FirebirdLibrary &library, const std::string &user,
                               const std::string &password, const std::string &database,
                               std::int64_t id);
// Cancels one running statement of a database (DatabaseAttachments::CancelStatement).
AttachmentEnding CancelStatement(FirebirdLibrary &library, const std::string &user,
                                 const std::string &password, const std::string &database,
                                 std::int64_t id);
