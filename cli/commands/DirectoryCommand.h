#pragma once

#include "cli/WartungCommand.h"

// verzeichnis: lists the databases below a folder.
const WartungCommand &DirectoryCommand();
