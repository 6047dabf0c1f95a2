#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Metrics in the Prometheus text format, for node exporter's textfile collector: each metric once
// with "# HELP" and "# TYPE", then its samples, in the order the metrics were declared.
class PrometheusText
{
public:
    using Labels = std::vector<std::pair<std::string, std::string>>;

    // Declares a gauge; samples of a name not declared are dropped.
    void Gauge(const std::string &name, const std::string &help);
    void Sample(const std::string &name, const Labels &labels, std::int64_t value);
    void Sample(const std::string &name, const Labels &labels, double value);

    std::string Text() const;

private:
    struct Metric
    {
        std::string name;
        std::string help;
        std::vector<std::string> samples;
    };
    void add(const std::string &name, const Labels &labels, const std::string &value);

    std::vector<Metric> m_metrics;
};

// The values of one metric in a metrics text by the value of one label: for
// `name{label="x"} 17` the entry x -> "17". Lines it cannot read are passed over.
std::map<std::string, std::string>
SampleValuesByLabel(const std::string &text, const std::string &name, const std::string &label);

// A label value as the format wants it: backslash, double quote and line feed escaped.
std::string EscapeLabelValue(const std::string &value);

// Writes the metrics file atomically with mode 644 (it holds no secret), making its folder (755)
// when it is missing. False with a German
// reason in `error`.
bool WriteMetricsFile(const std::string &path, const PrometheusText &metrics, std::string &error);
