#include "health/AttachmentInfo.h"

#include "health/DatabaseHealth.h"
#include "platform/TextRules.h"

const char *AttachmentStateText(const AttachmentInfo &attachment)
{
    return attachment.active ? "aktiv" : "untätig";
}

std::string IsolationText(std::int64_t mode)
{
    switch (mode) {
    case 0:
        return "snapshot table stability";
    case 1:
        return "snapshot";
    case 2:
        return "read committed record_version";
    case 3:
        return "read committed no record_version";
    default:
        return std::to_string(mode);
    }
}

std::string StatementLine(const std::string &text, std::size_t limit)
{
    std::string line;
    std::size_t characters = 0;
    bool gap = false;
    for (const char c : platform::TrimmedView(text)) {
        if (platform::IsTrimmedByte(c)) {
            gap = true;
            continue;
        }
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continuation) {
            if (characters + (gap ? 1 : 0) >= limit)
                break;
            if (gap) {
                line += ' ';
                ++characters;
            }
            gap = false;
            ++characters;
        }
        line += c;
    }
    return line;
}

std::string AttachmentOwnerText(const AttachmentInfo &attachment)
{
    std::string text;
    for (const std::string *part :
         {&attachment.user, &attachment.remoteAddress, &attachment.remoteProcess}) {
        if (part->empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += *part;
    }
    if (!attachment.since.empty())
        text += (text.empty() ? "seit " : ", seit ") + AgeText(attachment.ageSeconds);
    return text;
}
