#include "operations/DisconnectQuestion.h"

#include "operations/DatabaseInUse.h"

namespace {

std::string attachmentsText(int count)
{
    return std::to_string(count) + (count == 1 ? " Verbindung" : " Verbindungen");
}

} // namespace

std::vector<AttachedDatabase> DatabasesInUse(const MaintenanceState &state,
                                             const std::vector<std::string> &databases)
{
    std::vector<AttachedDatabase> attached;
    for (const std::string &database : databases) {
        const std::optional<int> count = CountOtherAttachments(state, database);
        if (count && *count > 0)
            attached.push_back({database, *count});
    }
    return attached;
}

std::string DisconnectQuestionText(const std::string &action,
                                   const std::vector<AttachedDatabase> &attached)
{
    if (attached.empty())
        return {};
    const std::string consequence = "\"" + action
                                    + "\" trennt zuerst alle Benutzer; was sie nicht gespeichert "
                                      "haben, geht verloren.\r\nWollen Sie fortfahren?";
    if (attached.size() == 1)
        return "Die Datenbank " + attached.front().database + " wird benutzt ("
               + attachmentsText(attached.front().attachments) + ").\r\n" + consequence;
    int total = 0;
    std::string lines;
    for (const AttachedDatabase &entry : attached) {
        total += entry.attachments;
        lines += entry.database + " (" + attachmentsText(entry.attachments) + ")\r\n";
    }
    return std::to_string(attached.size()) + " Datenbanken werden benutzt ("
           + attachmentsText(total) + " insgesamt):\r\n" + lines + consequence;
}

bool ConfirmDisconnect(MaintenanceContext &context, const std::string &action,
                       const std::vector<std::string> &databases)
{
    const std::string question
        = DisconnectQuestionText(action, DatabasesInUse(context.State(), databases));
    return question.empty()
           || context.Ui().ShowMessage(UserInterface::MessageKind::Confirmation, question,
                                       UserInterface::Buttons::YesNoDefaultNo)
                  == UserInterface::Answer::Yes;
}
