#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the first page of a database file, or of a file that Firebird 3's nbackup wrote, says about
// physical backups.
//
// A database file and a level 0 (a page-for-page copy of the database) begin with the database's
// header page (ODS 12): its page size, its page SCN, the backup state in its flags, and in its
// data items the GUID of the newest backup lock and any secondary file. A level 0 carries the GUID
// of its own backup there, and the state "stalled": it was copied while the database was locked.
// An increment (level 1 and up) begins with nbackup's own header, "NBAK", format version 2: its
// level, its GUID, the GUID of the level it builds on, the page size and the SCNs of both levels.
// Every number is little-endian, as written on this platform.
//
// GUIDs are written as RDB$BACKUP_HISTORY shows them: "{D00E875C-3309-43AD-C48B-D0D31E588FFD}",
// the sixteen bytes read as eight little-endian 16-bit words in hexadecimal capitals.

// MON$DATABASE.MON$BACKUP_STATE and the header's flags: 0 normal, 1 stalled (writes go to the
// delta file), 2 merge (the delta is being written back).
enum class PhysicalBackupState { eNormal = 0, eStalled = 1, eMerge = 2 };

// "normal", "gesperrt (stalled)" or "beim Zurückschreiben (merge)", for German lines.
std::string PhysicalBackupStateText(PhysicalBackupState state);
// The state of a MON$BACKUP_STATE value; none for a value outside 0 to 2.
std::optional<PhysicalBackupState> PhysicalBackupStateOf(int monitoringValue);

struct PhysicalBackupHeader
{
    bool increment = false; // nbackup's own header (level 1 and up); false: a database header page
    int level = 0; // 0 for a database header page
    std::string
        guid; // increment: its own GUID; header page: the newest backup lock's (may be empty)
    std::string parentGuid; // increment: the GUID of the level it builds on; otherwise empty
    std::uint32_t scn = 0; // increment: its backup SCN; header page: the page SCN of the header
    std::uint32_t parentScn = 0; // increment: the SCN of the level it builds on
    std::uint32_t pageSize = 0;
    PhysicalBackupState state = PhysicalBackupState::eNormal; // header page only
    bool multiFile = false; // header page: a secondary file is recorded (nbackup refuses those)
    std::string deltaFile; // header page: the delta file's name, when one was set explicitly
};

// The smallest first part of a file that ParsePhysicalBackupHeader needs: one header page of the
// smallest page size.
inline constexpr std::size_t kPhysicalBackupHeaderBytes = 1024;

// Reads the header from the first bytes of a file (at least kPhysicalBackupHeaderBytes, or the
// whole file where it is shorter). None, with a German reason in `error`, for bytes that are
// neither an nbackup increment of format 2 nor a Firebird 3 (ODS 12) header page, or whose fields
// are out of range (a page size that is no power of two from 1024 to 32768, a negative level,
// data items running past the page).
std::optional<PhysicalBackupHeader> ParsePhysicalBackupHeader(std::string_view bytes,
                                                              std::string &error);

// Reads the first bytes of the file at path and parses them. None, with a German line naming the
// file in `error`, when it cannot be opened or read, or does not parse.
std::optional<PhysicalBackupHeader> ReadPhysicalBackupHeader(const std::string &path,
                                                             std::string &error);

// The GUID text of sixteen bytes as nbackup writes them; and back (none for any other text).
std::string PhysicalBackupGuidText(std::string_view sixteenBytes);
std::optional<std::string> PhysicalBackupGuidBytes(std::string_view text);
