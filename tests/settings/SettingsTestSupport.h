#pragma once

#include "settings/SettingsMessages.h"
#include "support/FileContents.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

// Records the settings' message boxes instead of showing them.
class RecordingMessages : public SettingsMessages
{
public:
    void ShowWarning(const std::string &text) override { warnings.push_back(text); }
    void ShowError(const std::string &text) override { errors.push_back(text); }

    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

// While it lives, no file this process writes may grow beyond `bytes`: writes beyond the limit fail
// with EFBIG, like a full disk, even for root, who is not stopped by permission bits.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long m_previousSoft;
};

// Permission bits of a file.
unsigned PermissionBits(const std::string &path);
