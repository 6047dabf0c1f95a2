#include "cli/PrometheusText.h"

#include <gtest/gtest.h>

TEST(PrometheusText, EachMetricOnceWithHelpAndTypeThenItsSamplesWithEscapedLabels)
{
    PrometheusText metrics;
    metrics.Gauge("a_total", "Zeile eins\nmit \\ Rückstrich");
    metrics.Gauge("b_seconds", "Zeit.");
    metrics.Sample("b_seconds", {{"database", "x"}}, 1.5);
    metrics.Sample("a_total", {{"database", "C:\\db \"neu\"\nzwei"}, {"type", "Database"}},
                   std::int64_t {-7});
    metrics.Sample("a_total", {}, std::int64_t {1797451559});
    metrics.Sample("undeclared", {}, std::int64_t {1});
    EXPECT_EQ(metrics.Text(),
              "# HELP a_total Zeile eins\\nmit \\\\ Rückstrich\n"
              "# TYPE a_total gauge\n"
              "a_total{database=\"C:\\\\db \\\"neu\\\"\\nzwei\",type=\"Database\"} -7\n"
              "a_total 1797451559\n"
              "# HELP b_seconds Zeit.\n"
              "# TYPE b_seconds gauge\n"
              "b_seconds{database=\"x\"} 1.5\n");
}
