/*
 * Gives each backup base to one database per run and turns away a later one that would share it.
 */
#include "operations/StampedBackupNames.h"

#include "operations/StampedBackup.h"

std::optional<std::string> StampedBackupNames::Claim(MaintenanceContext &context,
                                                     const std::string &database)
{
    const std::string base = StampedBackupBase(database, m_target);
    // The insertion both tests and records the base: second is false when it was already there.
    if (!m_bases.insert(base).second) {
        context.Messages().Add("Die Sicherungen von " + database
                               + " hätten denselben Namen wie die einer früheren "
                                 "Datenbank dieses Laufs ("
                               + base + "_...); sie wird nicht gesichert");
        return std::nullopt;
    }
    return base;
}
