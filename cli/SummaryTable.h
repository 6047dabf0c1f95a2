#pragma once

#include "logview/LogSummary.h"
#include "logview/SummaryOptions.h"

#include <string>

// The log summary as text: an aligned table with the viewer's German column captions, or
// tab-separated lines for other programs. "Datenbank" and "Datum" are left out where the options
// ignore them, as the viewer hides those columns.
std::string FormatSummaryTable(const LogSummary &rows, const SummaryOptions &options,
                               bool tabSeparated);
