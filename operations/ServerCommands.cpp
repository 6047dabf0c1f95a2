#include "operations/ServerCommands.h"

#include "platform/ListeningProcesses.h"
#include "platform/ServiceControl.h"
#include "platform/TextRules.h"

using platform::ServerService;
using platform::ServiceAction;
using Kind = UserInterface::MessageKind;
using Buttons = UserInterface::Buttons;

namespace {

// A service command succeeded when it printed nothing at all; the tool runner's own failure lines
// count as output too.
bool runSilently(MaintenanceContext &context, ServiceAction action, ServerService service)
{
    context.RunTool(platform::ServiceCommandLine(action, service));
    std::string joined;
    for (const std::string &line : context.State().outputLines)
        joined += line;
    return platform::Trimmed(joined).empty();
}

// The German line, then what the service manager said, so that the reason is seen where the
// failure is.
void reportFailure(MaintenanceContext &context, const char *line)
{
    context.Messages().Add(line);
    for (const std::string &said : context.State().outputLines)
        if (!platform::IsBlank(said))
            context.Messages().Add(said);
}

} // namespace

bool FirebirdServerRuns()
{
    return platform::SomeoneListensOn(3050);
}

std::string StopQuestionText()
{
    return std::string(kStopQuestion)
           + "\r\n\r\nDienst: " + platform::FirebirdServiceUnit(platform::SystemdUnitFolders());
}

bool StopServer(MaintenanceContext &context)
{
    if (context.Ui().ShowMessage(Kind::Warning, StopQuestionText(), Buttons::YesNoDefaultNo)
        != UserInterface::Answer::Yes)
        return false;
    context.Messages().Clear();
    if (!runSilently(context, ServiceAction::Stop, ServerService::Guardian)) {
        reportFailure(context, kGuardianNotStopped);
        return false;
    }
    const bool stopped = runSilently(context, ServiceAction::Stop, ServerService::Server);
    if (stopped)
        context.Messages().Add(kServerStopped);
    else
        reportFailure(context, kServerNotStopped);
    return stopped;
}

bool StartServer(MaintenanceContext &context, const std::function<bool()> &serverRuns)
{
    context.Messages().Clear();
    if (serverRuns && serverRuns()) {
        context.Messages().Add(kServerAlreadyRunning);
        return true;
    }
    const bool started = runSilently(context, ServiceAction::Start, ServerService::Guardian);
    if (started)
        context.Messages().Add(kGuardianStarted);
    else
        reportFailure(context, kGuardianNotStarted);
    return started;
}
