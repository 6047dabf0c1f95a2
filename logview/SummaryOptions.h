#pragma once

// The three options of the summary page; a viewer opens with all three ticked.
struct SummaryOptions
{
    bool group = true; // "Fehler gruppieren": mask numbers before grouping
    bool ignoreDatabase = true; // "Datenbanken ignorieren"
    bool ignoreDate = true; // "Datum Ignorieren"
};
