#pragma once

#include "cli/WartungCommand.h"

// dienst-beenden: stops the Firebird service, only with --ja.
const WartungCommand &StopServerCommand();
