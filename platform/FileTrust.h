#pragma once

#include <string>

// Files whose content decides what this program does with its user's rights: the settings files
// and the server's tools it starts. A file that another user may change hands that user the rights
// of whoever runs the program, so such files are refused, as an SSH server refuses keys and
// configuration that others can write.
namespace platform {

// Why this process must not use the settings file at the path; empty when it may. Refused is a
// file that every user may write; run as root, one that belongs to another user or whose group may
// write it; run as another user, one that belongs to a user other than that user and root, unless
// it is shared through its group (the group may write it and the user is a member). The reason is
// German, e.g. "jeder Benutzer darf sie ändern". A missing file gives the empty text.
std::string SettingsFileDistrust(const std::string &path);

// Run as root: why the program at the path must not be started, because a user other than root
// may change it or the folder it lies in; empty when it may, and always when the process does not
// run as root or the program is a bare name looked for on PATH. The reason is German and names the
// file or folder.
std::string ProgramDistrustForRoot(const std::string &program);

} // namespace platform
