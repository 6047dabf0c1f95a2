#include "settings/WindowPlacement.h"

#include "platform/TextRules.h"
#include "settings/IniLine.h"
#include "settings/IniText.h"
#include "settings/IniValues.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStore_p.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {

const std::string PositionsSection {kWindowPositionsSection.section};
const std::string GridLayoutsSection {kGridLayoutsSection.section};

// Entries "name=value"; names compared ignoring letter case.
using LayoutList = std::vector<std::string>;

std::string nameOf(const std::string &entry)
{
    return entry.substr(0, entry.find('='));
}

std::optional<size_t> indexOf(const LayoutList &list, const std::string &name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t separator = list[i].find('=');
        if (separator != std::string::npos
            && platform::SameNameIgnoringCase(std::string_view(list[i]).substr(0, separator), name))
            return i;
    }
    return std::nullopt;
}

// The value stored under the name: that of the first entry with it, empty when there is none.
std::string valueOf(const LayoutList &list, const std::string &name)
{
    const auto index = indexOf(list, name);
    return index ? list[*index].substr(list[*index].find('=') + 1) : std::string();
}

void setValue(LayoutList &list, const std::string &name, const std::string &value)
{
    if (const auto index = indexOf(list, name))
        list[*index] = name + "=" + value;
    else
        list.push_back(name + "=" + value);
}

// Fills the list with the entries of the first section of that name, read by the same line rules as
// the INI files (settings/IniLine.h): the header and the names trimmed, comments and blank lines
// skipped, up to the next header.
void fillFromLines(LayoutList &list, const std::vector<platform::FileLine> &lines,
                   const std::string &section)
{
    list.clear();
    bool inSection = false;
    for (const platform::FileLine &raw : lines) {
        const IniLine line = IniLine::Parse(raw.text);
        if (line.kind == IniLine::Kind::Header) {
            if (inSection)
                return;
            inSection = platform::SameNameIgnoringCase(line.name, section);
        } else if (inSection && line.kind == IniLine::Kind::Entry) {
            list.push_back(line.name + "=" + line.value);
        } else if (inSection && line.kind == IniLine::Kind::Other) {
            list.push_back(line.name);
        }
    }
}

// A field as an integer; -1 when it is not a valid decimal integer.
int fieldValue(const std::string &field)
{
    std::string_view digits(field);
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return -1;
    return value;
}

// The numbers of an entry: the fields up to the first one that is exactly "M", at most four.
std::vector<int> entryNumbers(const std::string &value)
{
    std::vector<int> numbers;
    const std::string fields = value + ",";
    size_t start = 0;
    for (size_t comma = fields.find(','); comma != std::string::npos && numbers.size() < 4;
         comma = fields.find(',', start)) {
        const std::string field = fields.substr(start, comma - start);
        if (field == "M")
            break;
        numbers.push_back(fieldValue(field));
        start = comma + 1;
    }
    return numbers;
}

// A resizable window larger than the area is made to fit it first, so that it is never placed
// beyond the area's left or top edge.
void fitInto(PlaceableWindow &window, int width, int height)
{
    if (!window.HasResizableBorder())
        return;
    if (width > 0 && window.Width() > width)
        window.SetWidth(width);
    if (height > 0 && window.Height() > height)
        window.SetHeight(height);
}

void centre(PlaceableWindow &window, const ScreenSizes &screens)
{
    fitInto(window, screens.screenWidth, screens.screenHeight);
    // On a very wide screen the window goes to the middle of the left half.
    const int left = screens.screenWidth > 1600 ? (screens.screenWidth / 2 - window.Width()) / 2
                                                : (screens.screenWidth - window.Width()) / 2;
    window.SetLeft(std::max(left, 0));
    window.SetTop(std::max((screens.screenHeight - window.Height()) / 2, 0));
}

} // namespace

void SettingsStore::LoadLayoutLists()
{
    if (!m_shared)
        return;
    if (!m_positions)
        m_positions.emplace();
    if (!m_gridLayouts)
        m_gridLayouts.emplace();
    std::string bytes;
    std::string ignored;
    const std::string path = FindSharedSettingsFile();
    if (path.empty() || !ReadWholeFile(path, bytes, ignored))
        return;
    TakeByteOrderMark(bytes);
    const auto lines = platform::SplitFileLines(bytes);
    fillFromLines(*m_positions, lines, PositionsSection);
    fillFromLines(*m_gridLayouts, lines, GridLayoutsSection);
}

void SettingsStore::SaveLayoutLists()
{
    if (IniFile *shared = m_shared.get()) {
        const IniErrorCallback callback = ShowSettingsError;
        if (m_positions) {
            for (const auto &entry : *m_positions) {
                const std::string name = nameOf(entry);
                WriteIniString(shared, callback, PositionsSection, name,
                               valueOf(*m_positions, name));
            }
        }
        if (m_gridLayouts) {
            EraseIniSection(shared, callback, GridLayoutsSection);
            for (const auto &entry : *m_gridLayouts) {
                const std::string name = nameOf(entry);
                const std::string value = valueOf(*m_gridLayouts, name);
                if (!value.empty())
                    WriteIniString(shared, callback, GridLayoutsSection, name, value);
            }
        }
    }
    DropLayoutLists();
}

void SettingsStore::RestoreWindowPosition(PlaceableWindow &window) const
{
    if (!m_positions)
        return;
    const ScreenSizes screens = window.Screens();
    const std::string value = valueOf(*m_positions, window.FormName());
    if (value.empty()) {
        centre(window, screens);
        return;
    }

    // Numbers an entry does not give count as -1: a missing position becomes 0 below, a missing
    // height keeps the window's own.
    const std::vector<int> numbers = entryNumbers(value);
    int left = numbers.size() > 0 ? numbers[0] : -1;
    int top = numbers.size() > 1 ? numbers[1] : -1;
    if (left > screens.desktopWidth)
        left = (screens.desktopWidth - window.Width()) / 2;
    if (top > screens.desktopHeight)
        top = (screens.desktopHeight - window.Height()) / 2;
    window.SetLeft(left < 0 ? 0 : left);
    window.SetTop(top < 0 ? 0 : top);

    if (window.HasResizableBorder() && numbers.size() > 2) {
        const int width = std::min(numbers[2], screens.desktopWidth);
        const int height
            = numbers.size() > 3 ? std::min(numbers[3], screens.desktopHeight) : window.Height();
        window.SetWidth(width);
        window.SetHeight(height);
    }
}

void SettingsStore::RecordWindowPlace(const PlaceableWindow &window, const std::string &value)
{
    if (m_positions)
        setValue(*m_positions, window.FormName(), value);
}

void SettingsStore::DropLayoutLists()
{
    m_positions.reset();
    m_gridLayouts.reset();
}

void LoadLayoutLists()
{
    SettingsStore::Instance().LoadLayoutLists();
}

void SaveLayoutLists()
{
    SettingsStore::Instance().SaveLayoutLists();
}

void RestoreWindowPosition(PlaceableWindow &window)
{
    SettingsStore::Instance().RestoreWindowPosition(window);
}

void SaveWindowPosition(const PlaceableWindow &window)
{
    SettingsStore::Instance().RecordWindowPlace(window, std::to_string(window.Left()) + ","
                                                            + std::to_string(window.Top()));
}

void SaveWindowBounds(const PlaceableWindow &window)
{
    SettingsStore::Instance().RecordWindowPlace(
        window, std::to_string(window.Left()) + "," + std::to_string(window.Top()) + ","
                    + std::to_string(window.Width()) + "," + std::to_string(window.Height()));
}

void DropLayoutLists()
{
    SettingsStore::Instance().DropLayoutLists();
}
