#include "cli/PrometheusText.h"

#include "platform/PublishedFile.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned kMetricsFileMode = 0644;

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

} // namespace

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
    return platform::PublishFile(path, metrics.Text(), kMetricsFileMode, error);
}
