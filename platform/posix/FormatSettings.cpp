/*
 * Keeps one set of format settings for the process. The first CurrentFormatSettings call fills it
 * from the locale variables unless SetFormatSettings came earlier. The returned reference stays
 * bound to that one object, so a later SetFormatSettings shows through it.
 */
#include "platform/FormatSettings.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {
namespace {

// The regional convention of the session: German unless the locale names another language.
FormatSettings systemFormatSettings()
{
    // The first variable that is set and not empty decides: LC_ALL=en_US with LANG=de_DE gives the
    // English settings.
    const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
    for (const char *name : names) {
        const char *value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string_view locale(value);
        if (locale.starts_with("de") || locale == "C" || locale == "POSIX"
            || locale.starts_with("C."))
            return GermanFormatSettings();
        // Any other locale ends up here, so fr_FR gets these conventions too.
        FormatSettings english;
        english.dateSeparator = '/';
        english.decimalSeparator = '.';
        english.thousandSeparator = ',';
        english.shortDateFormat = "M/d/yyyy";
        english.currencySymbol = "$";
        return english;
    }
    return GermanFormatSettings();
}

std::optional<FormatSettings> &storedSettings()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

} // namespace

FormatSettings GermanFormatSettings()
{
    return FormatSettings {};
}

const FormatSettings &CurrentFormatSettings()
{
    auto &settings = storedSettings();
    if (!settings)
        settings = systemFormatSettings();
    return *settings;
}

void SetFormatSettings(const FormatSettings &settings)
{
    storedSettings() = settings;
}

} // namespace platform
