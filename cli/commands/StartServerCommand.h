#pragma once

#include "cli/WartungCommand.h"

// dienst-starten: starts the Firebird service.
const WartungCommand &StartServerCommand();
