#pragma once

#include <string>

// The process-wide format settings used for every date, time and number text the program shows.
// Patterns use the letters d, M, y (date) and h, n, s, z (time).
namespace platform {

struct FormatSettings
{
    char dateSeparator = '.';
    char timeSeparator = ':';
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    std::string shortDateFormat = "dd.MM.yyyy";
    std::string longTimeFormat = "hh:nn:ss";
    std::string currencySymbol = "€";
};

// The German conventions that the settings can force.
FormatSettings GermanFormatSettings();

// The current settings: the system's regional ones until SetFormatSettings is called.
const FormatSettings &CurrentFormatSettings();
void SetFormatSettings(const FormatSettings &settings);

} // namespace platform
