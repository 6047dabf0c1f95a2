/*
 * Removes the log file the settings name, going from the existence check to the question to the
 * delete and returning false at the first step that does not succeed.
 */
#include "logview/LogFileDeletion.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

using Kind = UserInterface::MessageKind;
using Buttons = UserInterface::Buttons;

std::string DeleteQuestionText(const std::string &logFile)
{
    return std::string(kDeleteQuestion) + "\r\n\r\nLogdatei: " + logFile;
}

bool DeleteLogFile(MaintenanceContext &context)
{
    const std::string &logFile = context.State().logFile;
    std::error_code error;
    if (!std::filesystem::exists(logFile, error)) {
        context.Ui().ShowMessage(Kind::Error, kNoLogFile, Buttons::Ok);
        return false;
    }
    if (context.Ui().ShowMessage(Kind::Confirmation, DeleteQuestionText(logFile),
                                 Buttons::YesNoDefaultNo)
        != UserInterface::Answer::Yes)
        return false;
    // This also fails when the file vanished while the question was open. Declining above returns
    // false without an error box.
    if (std::remove(logFile.c_str()) != 0) {
        context.Ui().ShowMessage(Kind::Error, kLogNotDeleted, Buttons::Ok);
        return false;
    }
    return true;
}
