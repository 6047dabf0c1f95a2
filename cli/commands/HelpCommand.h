#pragma once

#include "cli/WartungCommand.h"

// --hilfe: the usage text.
const WartungCommand &HelpCommand();
