#pragma once

#include <string>

// The five texts an action hands to the run driver, passed on unchanged to each per-database
// operation of the run. Each operation gives them its own meaning (backup and restore read the
// folder and the mirror flag from the first two); the texts an action leaves out are empty, so a
// caller may name only the first few.
struct OperationTexts
{
    std::string text1 {}, text2 {}, text3 {}, text4 {}, text5 {};
};
