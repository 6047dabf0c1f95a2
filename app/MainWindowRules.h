#pragma once

#include <string>
#include <vector>

// The small rules of the main window that need no window: folder texts, settings entries, the
// toolbar's layout and the order of the database combo's entries.

// Where the toolbar's buttons go: each names the action (index in the action list) and its left
// edge.
struct ToolbarButton
{
    int actionIndex;
    int left;
};

struct ToolbarPlan
{
    std::vector<ToolbarButton> buttons;
    int width = 0; // the offset after the last entry
    bool panelVisible = false; // one button shows the panel; gaps alone only from five on
};

inline constexpr int kToolbarButtonSize = 36;
inline constexpr int kToolbarButtonStep = 38;
inline constexpr int kToolbarGap = 8;

// Lays out the toolbar from the values of section Buttons: "-" is a gap; any other value gives a
// button for every action whose name equals it ignoring letter case; a value that names no action
// is skipped without a gap.
ToolbarPlan PlanToolbar(const std::vector<std::string> &values,
                        const std::vector<std::string> &actionNames);

// Where a planned button stands once the toolbar is wrapped into rows.
struct ToolbarPlace
{
    int left;
    int top;
};

struct WrappedToolbar
{
    std::vector<ToolbarPlace> places; // one for each button of the plan, in its order
    int rows = 1;
};

inline constexpr int kToolbarRowStep = 38;

// Wraps the planned buttons into rows no wider than `width`: a button that would reach past it
// begins a new row, kToolbarRowStep lower, at the left edge, and the gaps in front of it fall away.
// Within a row the plan's offsets keep their distances. A width too small for one button wraps
// nothing (the panel has not been laid out yet).
WrappedToolbar WrapToolbar(const ToolbarPlan &plan, int width);

// The order of the database combo: alphabetical ignoring ASCII letter case, ties by the bytes.
bool DatabaseNameLess(const std::string &left, const std::string &right);

// Where a name goes into sorted entries so that they stay sorted (after equal ones).
std::size_t SortedInsertPosition(const std::vector<std::string> &sortedEntries,
                                 const std::string &name);

// Whether a database name failed by itself, so that it is not remembered among the database
// box's entries: a name of this machine (no server in front) that names no file, a folder or
// another non-file, or a file that does not begin with a database's header page. A file this user
// may not read, and a name on a server, are kept.
bool NameItselfFails(const std::string &name);
