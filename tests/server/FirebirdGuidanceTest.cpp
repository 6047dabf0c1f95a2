#include "server/FirebirdGuidance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ibase.h>
#include <iberror.h>

#include <cerrno>

namespace {

using testing::HasSubstr;

constexpr const char *kDatabase = "/srv/fb/kunde.fdb";

// Each row of the table, reached by the codes the client library gives for it (the order of a real
// status vector: the general I/O error first, the operation's after it, the system's number last).
TEST(FirebirdGuidance, EveryCodeGetsItsGermanLine)
{
    struct Case
    {
        const char *what;
        std::vector<long> codes;
        std::vector<int> systemErrors;
        const char *expected;
    };
    const Case cases[] = {
        {"login refused", {isc_login}, {}, kLoginGuidance},
        {"shut down", {isc_shutdown}, {}, "Die Datenbank /srv/fb/kunde.fdb ist heruntergefahren"},
        {"not a database",
         {isc_bad_db_format},
         {},
         "/srv/fb/kunde.fdb ist keine Firebird-Datenbank"},
        {"another ODS", {isc_wrong_ods}, {}, "ist keine Firebird-Datenbank, die dieser Server"},
        {"a folder",
         {isc_io_error, isc_io_read_err},
         {EISDIR},
         "ist ein Ordner, keine Datenbankdatei"},
        {"missing",
         {isc_io_error, isc_io_open_err},
         {ENOENT},
         "Die Datenbankdatei /srv/fb/kunde.fdb gibt es nicht"},
        {"no rights",
         {isc_io_error, isc_io_open_err},
         {EACCES},
         "Keine Rechte an der Datenbankdatei"},
        {"lock folder", {isc_lock_dir_access}, {EACCES}, "Keine Rechte am Sperrordner"},
        {"lock conflict",
         {isc_lock_conflict},
         {},
         "wird benutzt oder von einem anderen Programm gesperrt"},
        {"object in use", {isc_lock_timeout, isc_obj_in_use}, {}, "wird benutzt"},
        {"other engine", {isc_already_opened}, {}, "wird benutzt"},
        {"network",
         {isc_network_error, isc_net_connect_err},
         {},
         "ist nicht erreichbar (Netzwerkfehler)"},
        {"name unknown", {isc_network_error, isc_net_lookup_err}, {}, "ist nicht erreichbar"},
        {"connection lost", {isc_conn_lost}, {}, "ist nicht erreichbar"},
        {"damaged", {isc_db_corrupt}, {}, "ist beschädigt; \"Reparieren\""},
        {"I/O through the server",
         {isc_io_error, isc_io_read_err},
         {},
         "lässt sich nicht öffnen oder lesen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FirebirdError error("english text", c.codes.front(), c.codes, c.systemErrors);
        EXPECT_THAT(FirebirdGuidance(error, kDatabase), HasSubstr(c.expected));
    }
}

// The first code alone decides nothing: a row fits wherever its code stands in the vector. A code
// of no row gives no line, and the English text is never read.
TEST(FirebirdGuidance, CodesDecideNotTheirPlaceNorTheText)
{
    const FirebirdError late("x", isc_io_error, {isc_io_error, isc_random, isc_shutdown});
    EXPECT_THAT(FirebirdGuidance(late, kDatabase), HasSubstr("heruntergefahren"));
    const FirebirdError unknown("Your user name and password are not defined", isc_random,
                                {isc_random});
    EXPECT_EQ(FirebirdGuidance(unknown, kDatabase), "");
    EXPECT_EQ(FirebirdGuidance(FirebirdError("database is shutdown"), kDatabase), "");
}

} // namespace
