#include "server/FirebirdGuidance.h"

#include <ibase.h>
#include <iberror.h>

#include <cerrno>
#include <initializer_list>

namespace {

// One row of the table: the codes of which one must stand in the status vector, the operating
// system's error number that must come with it (0: any or none), and the line, where "%1" stands
// for the database.
struct GuidanceRow
{
    std::initializer_list<long> codes;
    int systemError;
    const char *line;
};

constexpr std::initializer_list<long> kLockCodes
    = {isc_lock_conflict, isc_lock_timeout, isc_obj_in_use, isc_already_opened};

const GuidanceRow kRows[] = {
    {{isc_login}, 0, kLoginGuidance},
    {{isc_shutdown, isc_att_shutdown},
     0,
     "Die Datenbank %1 ist heruntergefahren (shutdown); mit \"Freigeben\" (wartung freigeben) wird "
     "sie wieder für alle Benutzer freigegeben"},
    {{isc_bad_db_format, isc_wrong_ods, isc_badodsver},
     0,
     "%1 ist keine Firebird-Datenbank, die dieser Server lesen kann (keine Datenbankdatei, oder "
     "die "
     "Datenbank einer anderen Firebird-Version); nichts wurde verändert"},
    {{isc_io_error}, EISDIR, "%1 ist ein Ordner, keine Datenbankdatei; nichts wurde verändert"},
    {{isc_io_error}, ENOENT, "Die Datenbankdatei %1 gibt es nicht; Namen und Ordner prüfen"},
    {{isc_io_error},
     EACCES,
     "Keine Rechte an der Datenbankdatei %1 oder ihrem Ordner: der Benutzer, unter dem die "
     "Datenbank geöffnet wird (beim Server \"firebird\"), muss sie lesen und schreiben dürfen"},
    {{isc_lock_dir_access},
     0,
     "Keine Rechte am Sperrordner der Firebird-Engine (/tmp/firebird): dieser Benutzer muss in der "
     "Gruppe \"firebird\" sein, oder die Datenbank wird über den laufenden Server geöffnet"},
    {kLockCodes, 0,
     "Die Datenbank %1 wird benutzt oder von einem anderen Programm gesperrt; mit \"Trennen\" "
     "(wartung trennen) werden zuerst alle Benutzer getrennt, sonst läuft der Schritt, wenn "
     "niemand "
     "arbeitet"},
    {{isc_network_error, isc_net_connect_err, isc_net_lookup_err, isc_net_read_err,
      isc_net_write_err, isc_conn_lost, isc_lost_db_connection},
     0,
     "Der Firebird-Server von %1 ist nicht erreichbar (Netzwerkfehler): läuft er, stimmen Name "
     "und Port, und lässt die Firewall die Verbindung zu?"},
    {{isc_db_corrupt, isc_bug_check},
     0,
     "Die Datenbank %1 ist beschädigt; \"Reparieren\" (wartung reparieren) versucht, sie zu "
     "retten, und behält die beschädigte Datei"},
    {{isc_io_error},
     0,
     "Die Datenbankdatei %1 lässt sich nicht öffnen oder lesen (Ein-/Ausgabefehler): gibt es sie, "
     "ist sie eine Datei, und darf der Server sie lesen?"},
};

bool fits(const GuidanceRow &row, const FirebirdError &error)
{
    for (const long code : row.codes)
        if (error.Holds(code))
            return row.systemError == 0 || error.HoldsSystemError(row.systemError);
    return false;
}

std::string withDatabase(const std::string &line, const std::string &database)
{
    std::string text = line;
    const size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, database);
    return text;
}

} // namespace

std::string FirebirdGuidance(const FirebirdError &error, const std::string &database)
{
    for (const GuidanceRow &row : kRows)
        if (fits(row, error))
            return withDatabase(row.line, database);
    return {};
}

bool SaysDatabaseLocked(const FirebirdError &error)
{
    for (const long code : kLockCodes)
        if (error.Holds(code))
            return true;
    return false;
}

std::string DamageFoundGuidance(const std::string &database)
{
    return "Die Prüfung hat in " + database
           + " beschädigte Seiten oder Datensätze gefunden (siehe unten); \"Reparieren\" (wartung "
             "reparieren) versucht, die Datenbank zu retten, und behält die beschädigte Datei";
}
