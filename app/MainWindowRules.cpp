#include "app/MainWindowRules.h"

#include "platform/TextRules.h"

#include <algorithm>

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
    if (upperLeft != upperRight)
        return upperLeft < upperRight;
    return left < right;
}

std::size_t SortedInsertPosition(const std::vector<std::string> &sortedEntries,
                                 const std::string &name)
{
    return static_cast<std::size_t>(
        std::upper_bound(sortedEntries.begin(), sortedEntries.end(), name, DatabaseNameLess)
        - sortedEntries.begin());
}
