#pragma once

#include <optional>
#include <string>
#include <utility>

// The process locale, set once at start by each program before it uses the Firebird client
// library, which reads names and passwords in the locale's character set. The user's locale
// applies to everything but numbers, which the program always writes its own way; where the
// user's locale has no UTF-8 character set (the C locale that services and cron jobs run in),
// the character type becomes UTF-8 ("C.UTF-8"), since names on this platform are UTF-8 bytes.
// The programs this process starts (gfix, gbak) get the same character type through one variable
// of their environment (platform/Process.h adds it); this process's own environment stays as it
// is, so that nothing else (fonts, messages) changes.
namespace platform {

void SetProcessLocale();

// The variable ("LC_CTYPE" or "LC_ALL", "C.UTF-8") that started programs need for the character
// type of this process, or none when the environment's own locale serves.
std::optional<std::pair<std::string, std::string>> ChildLocaleVariable();

} // namespace platform
