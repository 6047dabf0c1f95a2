#pragma once

#include <cstdint>
#include <string>

// A deterministic generator of realistic server logs for the benchmarks: the same seed gives the
// same bytes. Entries mix network errors, damaged pages, orphan back versions, record and index
// errors, validations, sweeps and server starts over many databases and client hosts.
namespace bench {

enum class HeaderForm {
    eClassic, // "SRV1 (Server)<TAB>Tue Jan  2 10:11:12 2007", databases as "C:\DATA\...GDB"
    eFirebird3 // "srv1<TAB>Tue Jan  2 10:11:12 2007", databases as "/srv/firebird/....fdb"
};

class LogGenerator
{
public:
    explicit LogGenerator(HeaderForm form, std::uint64_t seed = 20070102);

    // Appends whole entries to out until it holds at least minimumSize bytes.
    void AppendUntil(std::string &out, std::size_t minimumSize);
    // Appends one entry.
    void AppendEntry(std::string &out);

private:
    std::uint64_t Next();
    std::uint64_t Below(std::uint64_t limit) { return Next() % limit; }
    void AppendHeader(std::string &out);
    void AppendDatabase(std::string &out);
    std::string DatabaseName(std::uint64_t index) const;
    std::string Table();

    HeaderForm m_form;
    std::uint64_t m_state;
    std::int64_t m_clock; // seconds since 1970, moves forward with every entry
};

} // namespace bench
