#pragma once

// The process locale, set once at start by each program before it uses the Firebird client
// library, which reads names and passwords in the locale's character set. The user's locale
// applies to everything but numbers, which the program always writes its own way; where the
// user's locale has no UTF-8 character set (the C locale that services and cron jobs run in),
// the character type becomes UTF-8 ("C.UTF-8"), since names on this platform are UTF-8 bytes, for
// this process and, through the environment, for the gfix and gbak it starts.
namespace platform {

void SetProcessLocale();

} // namespace platform
