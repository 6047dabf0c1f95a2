#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// Runs parts of a test as another user, for files shared with or owned by other users. The suites
// run as root; the child process drops to the user and cannot come back.

inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// The account's user and group id; fails the calling test when the account is missing.
uid_t UserIdOf(const std::string &name);
gid_t GroupIdOf(const std::string &name);

// A group id that no group of the system uses: a team's group that only the test knows.
gid_t UnusedGroupId();

// Runs `work` in a child process that has dropped to user `user`, primary group `group` and the
// supplementary `groups`; gives work's result as the child's exit code, or -1 when the child did
// not end normally or could not drop to the user.
int RunAsUser(uid_t user, gid_t group, const std::vector<gid_t> &groups,
              const std::function<int()> &work);
