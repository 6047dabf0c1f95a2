#include "operations/RestoredDatabaseFile.h"

#include "operations/DatabaseNames.h"

RestoredDatabaseFile::RestoredDatabaseFile(const std::string &database)
{
    if (!GetServerPrefix(database).empty())
        return;
    m_path = database;
    m_before = platform::ReadFileOwnership(m_path);
}

void RestoredDatabaseFile::KeepOwnership(MaintenanceContext &context,
                                         const std::string &restoredPath) const
{
    if (m_path.empty() || !platform::ReadFileOwnership(restoredPath).known)
        return;
    if (!m_before.known) {
        platform::TakeFolderGroup(restoredPath);
        return;
    }
    if (!platform::ApplyFileOwnership(restoredPath, m_before))
        context.Messages().Add("Besitzer, Gruppe und Rechte von " + m_path
                               + " konnten nach der Wiederherstellung nicht übernommen werden.");
}
