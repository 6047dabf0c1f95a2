/*
 * Decides layout, ordering and name questions from plain values. The toolbar takes two steps: the
 * plan sets all buttons in one row with running offsets, then wrapping turns those offsets into
 * row positions for a given width. The insert search uses the same name order as the list, so the
 * entries passed in must already be sorted by it.
 */
#include "app/MainWindowRules.h"

#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

ToolbarPlan PlanToolbar(const std::vector<std::string> &values,
                        const std::vector<std::string> &actionNames)
{
    ToolbarPlan plan;
    int offset = 0;
    for (const std::string &value : values) {
        if (value == "-") {
            offset += kToolbarGap;
            continue;
        }
        const std::string wanted = platform::AsciiUpperText(value);
        for (std::size_t index = 0; index < actionNames.size(); ++index) {
            if (platform::AsciiUpperText(actionNames[index]) == wanted) {
                plan.buttons.push_back({static_cast<int>(index), offset});
                offset += kToolbarButtonStep;
            }
        }
    }
    plan.width = offset;
    plan.panelVisible = offset > 37;
    return plan;
}

WrappedToolbar WrapToolbar(const ToolbarPlan &plan, int width)
{
    WrappedToolbar wrapped;
    int rowStart = 0; // the plan's offset at which the current row begins
    for (const ToolbarButton &button : plan.buttons) {
        // With width 80 and buttons at 0, 38 and 76, the second ends at 74 and stays. The third
        // would end at 112, so it opens the second row at left 0, top 38.
        const bool beyond = button.left - rowStart + kToolbarButtonSize > width;
        if (beyond && width >= kToolbarButtonSize && button.left > rowStart) {
            rowStart = button.left;
            ++wrapped.rows;
        }
        wrapped.places.push_back({button.left - rowStart, (wrapped.rows - 1) * kToolbarRowStep});
    }
    return wrapped;
}

bool DatabaseNameLess(const std::string &left, const std::string &right)
{
    const std::string upperLeft = platform::AsciiUpperText(left);
    const std::string upperRight = platform::AsciiUpperText(right);
    // Names that differ only in case still need a fixed order: of "a.fdb" and "A.fdb" the byte
    // comparison puts "A.fdb" first.
    if (upperLeft != upperRight)
        return upperLeft < upperRight;
    return left < right;
}

std::size_t SortedInsertPosition(const std::vector<std::string> &sortedEntries,
                                 const std::string &name)
{
    // The result runs from 0 to the number of entries, which means appending.
    return static_cast<std::size_t>(
        std::upper_bound(sortedEntries.begin(), sortedEntries.end(), name, DatabaseNameLess)
        - sortedEntries.begin());
}

bool NameItselfFails(const std::string &name)
{
    // "srv01:/x.fdb", "localhost:/x.fdb" or "C:\\x.gdb": reached through a server, not looked at.
    if (name.find(':') != std::string::npos)
        return false;
    std::error_code error;
    const auto status = std::filesystem::status(name, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (status.type() != std::filesystem::file_type::regular)
        return true;
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    // A database begins with its header page: page type 1, then its page size at byte 16.
    std::array<unsigned char, 18> header {};
    file.read(reinterpret_cast<char *>(header.data()), header.size());
    // Fewer than 18 bytes cannot hold the page size field.
    if (file.gcount() < static_cast<std::streamsize>(header.size()))
        return true;
    // The low byte comes first, so 0x00 0x20 gives 8192. A power of two shares no bit with its
    // predecessor: 4096 passes, 3000 does not.
    const unsigned pageSize = header[16] | (header[17] << 8);
    const bool knownSize
        = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    return header[0] != 1 || !knownSize;
}
