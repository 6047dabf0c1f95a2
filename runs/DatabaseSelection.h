#pragma once

#include "platform/TextRules.h"

#include <algorithm>
#include <string>
#include <vector>

// What the run driver needs of the main window's selection: the mode, the database combo (its text
// and entries) and the database list. TfmMain implements it on its controls; the command-line tool
// and the suites use the one held in memory.
class DatabaseSelection
{
public:
    virtual ~DatabaseSelection() = default;

    // True in single-database mode (the combo), false in list mode (the database list).
    virtual bool IsSingleDatabaseMode() const = 0;
    // The combo's text as typed, not trimmed.
    virtual std::string DatabaseText() const = 0;
    virtual std::vector<std::string> DatabaseEntries() const = 0;
    virtual void AddDatabaseEntry(const std::string &name) = 0;
    // The database list's whole text, one database name per line.
    virtual std::string DatabaseListText() const = 0;
};

// A selection held in memory (command-line tool, suites).
class MemoryDatabaseSelection : public DatabaseSelection
{
public:
    bool singleDatabaseMode = true;
    std::string databaseText;
    std::vector<std::string> entries; // kept sorted, like the combo's
    std::string databaseListText;

    bool IsSingleDatabaseMode() const override { return singleDatabaseMode; }
    std::string DatabaseText() const override { return databaseText; }
    std::vector<std::string> DatabaseEntries() const override { return entries; }
    void AddDatabaseEntry(const std::string &name) override
    {
        entries.insert(std::upper_bound(entries.begin(), entries.end(), name), name);
    }
    std::string DatabaseListText() const override { return databaseListText; }
};

// The databases a run takes: in single-database mode the combo's text, in list mode each line of
// the database list; trimmed, blank ones left out.
inline std::vector<std::string> SelectedDatabases(const DatabaseSelection &selection)
{
    const std::vector<std::string> lines = selection.IsSingleDatabaseMode()
                                               ? std::vector {selection.DatabaseText()}
                                               : platform::SplitLines(selection.DatabaseListText());
    std::vector<std::string> names;
    for (const std::string &line : lines)
        if (!platform::IsBlank(line))
            names.push_back(platform::Trimmed(line));
    return names;
}
