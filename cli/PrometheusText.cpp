#include "cli/PrometheusText.h"

#include "platform/PublishedFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr unsigned kMetricsFileMode = 0644;
constexpr unsigned kMetricsFolderMode = 0755;

// HELP texts escape backslash and line feed.
std::string escapeHelp(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// Reads an escaped label value that starts at `position` up to its closing quote; false when the
// line ends first.
bool readLabelValue(const std::string &line, size_t &position, std::string &value)
{
    for (; position < line.size(); ++position) {
        const char c = line[position];
        if (c == '"')
            return true;
        if (c == '\\' && position + 1 < line.size()) {
            const char next = line[++position];
            value += next == 'n' ? '\n' : next;
            continue;
        }
        value += c;
    }
    return false;
}

} // namespace

std::map<std::string, std::string>
SampleValuesByLabel(const std::string &text, const std::string &name, const std::string &label)
{
    std::map<std::string, std::string> values;
    const std::string start = name + "{" + label + "=\"";
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.rfind(start, 0) != 0)
            continue;
        size_t position = start.size();
        std::string value;
        if (!readLabelValue(line, position, value))
            continue;
        const size_t close = line.find("} ", position);
        if (close == std::string::npos)
            continue;
        values[value] = line.substr(close + 2);
    }
    return values;
}

std::string EscapeLabelValue(const std::string &value)
{
    std::string escaped;
    for (const char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

void PrometheusText::Gauge(const std::string &name, const std::string &help)
{
    m_metrics.push_back({name, help, {}});
}

void PrometheusText::Sample(const std::string &name, const Labels &labels, std::int64_t value)
{
    add(name, labels, std::to_string(value));
}

void PrometheusText::Sample(const std::string &name, const Labels &labels, double value)
{
    if (std::isnan(value)) {
        add(name, labels, "NaN");
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    add(name, labels, text);
}

void PrometheusText::add(const std::string &name, const Labels &labels, const std::string &value)
{
    for (Metric &metric : m_metrics) {
        if (metric.name != name)
            continue;
        std::string line = name;
        if (!labels.empty()) {
            line += '{';
            for (size_t i = 0; i < labels.size(); ++i)
                line += (i ? "," : "") + labels[i].first + "=\""
                        + EscapeLabelValue(labels[i].second) + "\"";
            line += '}';
        }
        metric.samples.push_back(line + " " + value);
        return;
    }
}

std::string PrometheusText::Text() const
{
    std::string text;
    for (const Metric &metric : m_metrics) {
        text += "# HELP " + metric.name + " " + escapeHelp(metric.help) + "\n";
        text += "# TYPE " + metric.name + " gauge\n";
        for (const std::string &sample : metric.samples)
            text += sample + "\n";
    }
    return text;
}

bool WriteMetricsFile(const std::string &path, const PrometheusText &metrics, std::string &error)
{
    // The collector's folder is made when it is missing (before node exporter is installed).
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code failure;
    if (!folder.empty() && !std::filesystem::exists(folder, failure)
        && std::filesystem::create_directories(folder, failure))
        std::filesystem::permissions(folder, std::filesystem::perms(kMetricsFolderMode), failure);
    return platform::PublishFile(path, metrics.Text(), kMetricsFileMode, error);
}
