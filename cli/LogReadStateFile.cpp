#include "cli/LogReadStateFile.h"

#include "platform/FileReplace.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string DefaultLogStateFile(const std::string &programIniFile)
{
    const auto separator = programIniFile.find_last_of("/\\");
    const auto dot = programIniFile.rfind('.');
    const bool hasExtension
        = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? programIniFile.substr(0, dot) : programIniFile) + ".logstand";
}

LoadedLogState LoadLogState(const std::string &path)
{
    LoadedLogState loaded;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return loaded;
    std::ifstream file;
    if (status.type() == std::filesystem::file_type::regular)
        file.open(path, std::ios::binary);
    const std::string text = file ? std::string((std::istreambuf_iterator<char>(file)),
                                                std::istreambuf_iterator<char>())
                                  : std::string();
    if (!file.is_open() || file.bad()) {
        loaded.readable = false;
        loaded.error = "Die Statusdatei " + path + " kann nicht gelesen werden";
        return loaded;
    }
    loaded.state = ParseLogReadState(text);
    if (!loaded.state)
        loaded.warning = "Die Statusdatei " + path
                         + " ist unvollständig oder beschädigt; die Logdatei wird von Anfang an "
                           "gelesen";
    return loaded;
}

bool SaveLogState(const std::string &path, const LogReadState &state, std::string &error)
{
    std::string reason;
    if (platform::ReplaceFileContents(path, FormatLogReadState(state), reason))
        return true;
    error = "Die Statusdatei " + path + " konnte nicht geschrieben werden: " + reason;
    return false;
}
