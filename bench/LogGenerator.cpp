/*
 * Produces server log text, entry by entry, from a pseudo-random sequence. AppendUntil calls
 * AppendEntry until the buffer is long enough; an entry is a header with an empty line, host and
 * time stamp, followed by a body picked by a weighted draw. Header and body work on the same
 * random state and clock, which live on between calls, so a log fetched in blocks continues where
 * the last block ended. An added or removed draw therefore changes the entries after it for the
 * same seed.
 */
#include "LogGenerator.h"

#include <array>
#include <cstdio>

namespace bench {
namespace {

constexpr std::array<const char *, 12> kTables {
    "ORDERS",   "ORDER_LINES", "CUSTOMERS", "ARTICLES", "STOCK",  "INVOICES",
    "PAYMENTS", "SUPPLIERS",   "JOURNAL",   "USERS",    "PRICES", "DELIVERIES"};
constexpr std::array<const char *, 8> kUsers {"SYSDBA", "ANNA", "BERND", "CLAUDIA",
                                              "DIETER", "EVA",  "FRANK", "LAGER"};
constexpr int kDatabases = 400;
constexpr int kClientHosts = 500;

// Days since 1970-01-01 to year, month (1-12) and day (after H. Hinnant's civil_from_days).
void CivilFromDays(std::int64_t days, int &year, int &month, int &day)
{
    // Moves day 0 to 1 March of year 0, so that the leap day is the last day of a counted year.
    // Day 13515 becomes 732983: era 5, day 2498 of the era, year 6 of the era, day 307 of that
    // year, month index 10, which gives 2 January 2007.
    days += 719468;
    // Division truncates toward zero; the correction makes days before the shifted origin fall
    // into the era below.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close the counted year that began in March, so they belong to the next
    // calendar year.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The server's time stamp, as ctime() writes it: "Tue Jan  2 10:11:12 2007".
std::string TimeStamp(std::int64_t seconds)
{
    // Starts with Thursday because day 0, 1 January 1970, was one. The index days % 7 needs a time
    // that is not negative.
    static const char *const weekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t days = seconds / 86400;
    const int secondOfDay = static_cast<int>(seconds % 86400);
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[32];
    // Second 36672 of a day gives 36672 / 3600 = 10, 611 % 60 = 11 and 36672 % 60 = 12, hence
    // 10:11:12.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", weekdays[days % 7],
                  months[month - 1], day, secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60, year);
    return text;
}

} // namespace

LogGenerator::LogGenerator(HeaderForm form, std::uint64_t seed)
    : m_form(form), m_state(seed), m_clock(form == HeaderForm::eClassic ? 1167732672 : 1765861913)
{
}

// splitmix64: small, fast and the same on every platform.
std::uint64_t LogGenerator::Next()
{
    // The state just counts up by an odd constant, and the lines below scramble a copy of it.
    // Unsigned arithmetic wraps at 64 bits, which the method relies on; a seed of 0 works like any
    // other.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string LogGenerator::DatabaseName(std::uint64_t index) const
{
    char name[64];
    if (m_form == HeaderForm::eClassic)
        std::snprintf(name, sizeof name, "C:\\DATA\\KUNDE%03d\\WAWI.GDB", static_cast<int>(index));
    else
        std::snprintf(name, sizeof name, "/srv/firebird/kunde%03d/wawi.fdb",
                      static_cast<int>(index));
    return name;
}

std::string LogGenerator::Table()
{
    return kTables[Below(kTables.size())];
}

void LogGenerator::AppendHeader(std::string &out)
{
    // The step may be 0, so neighbouring entries can share a time stamp, but the clock does not
    // run backwards.
    m_clock += static_cast<std::int64_t>(Below(90));
    // Servers write an empty line in front of every entry; the log's first line is one too.
    out += '\n';
    // Only the classic form draws a number here, so the two forms follow different sequences even
    // with the same seed.
    if (m_form == HeaderForm::eClassic)
        out += Below(4) == 0 ? "SRV1 (Client)\t" : "SRV1 (Server)\t";
    else
        out += "srv1\t";
    out += TimeStamp(m_clock);
    out += '\n';
}

// Three draws in four pick among the first 12 databases, the fourth among all 400. With even draws
// the first 12 receive 0.75 + 0.25 * 12 / 400, about 76 percent of these lines.
void LogGenerator::AppendDatabase(std::string &out)
{
    // A few databases see most of the trouble.
    const std::uint64_t index = Below(4) == 0 ? Below(kDatabases) : Below(12);
    out += "\tDatabase: ";
    out += DatabaseName(index);
    out += '\n';
}

void LogGenerator::AppendEntry(std::string &out)
{
    AppendHeader(out);
    char line[256];
    // The limits below are cumulative: a branch's share in percent is its limit minus the one
    // before. The page errors, for instance, take 63 - 48 = 15 of 100. A changed limit also
    // changes the share of the branch after it.
    const std::uint64_t kind = Below(100);
    const bool classic = m_form == HeaderForm::eClassic;
    if (kind < 45) {
        // Network errors: the short form of older servers, the long one of Firebird 3.
        static const int classicErrors[] = {10054, 10053, 10060, 10061};
        static const int posixErrors[] = {104, 32, 110, 111};
        static const char *const calls[] = {"read", "send", "connect", "select"};
        // One index picks both the call and its error number, so the three arrays must keep the
        // same length and order.
        const std::uint64_t which = Below(4);
        // The classic form has the short line only; the other form writes the long one in about
        // one case of three.
        if (classic || Below(3) != 0) {
            std::snprintf(line, sizeof line, "\tINET/inet_error: %s errno = %d\n", calls[which],
                          classic ? classicErrors[which] : posixErrors[which]);
        } else {
            // Name and address both come from this number, so a host keeps its address throughout
            // the log. Host 499 gets 499 / 250 + 10 = 11 and 499 % 250 + 1 = 250 as its last two
            // parts; both stay within a byte.
            const std::uint64_t host = Below(kClientHosts);
            std::snprintf(line, sizeof line,
                          "\tINET/inet_error: %s errno = %d, client host = WS-%04d, address = "
                          "192.168.%d.%d/%d, user = %s\n",
                          calls[which], posixErrors[which], static_cast<int>(host),
                          static_cast<int>(host / 250 + 10), static_cast<int>(host % 250 + 1),
                          static_cast<int>(49152 + Below(16384)), kUsers[Below(kUsers.size())]);
        }
        out += line;
    } else if (kind < 48) {
        std::snprintf(line, sizeof line, "\tWNET/wnet_error: ReadFile end-of-file errno = %d\n",
                      static_cast<int>(Below(2) ? 109 : 232));
        out += line;
    } else if (kind < 63) {
        AppendDatabase(out);
        static const char *const pageErrors[]
            = {"\tPage %llu wrong type (expected data encountered index B-tree)\n",
               "\tPage %llu is an orphan\n", "\tPage %llu doubly allocated\n",
               "\tChecksum error on page %llu\n"};
        // The format is chosen at run time, so each text in the array must take exactly one
        // unsigned long long.
        std::snprintf(line, sizeof line, pageErrors[Below(4)],
                      static_cast<unsigned long long>(Below(2000000)));
        out += line;
    } else if (kind < 67) {
        AppendDatabase(out);
        // At least 1, and the count in use is drawn from 0 up to this value, so it cannot exceed
        // the total.
        const std::uint64_t versions = Below(40) + 1;
        std::snprintf(line, sizeof line,
                      "\tRelation %d (%s) : %llu orphan backversions (%llu in use)\n",
                      static_cast<int>(128 + Below(60)), Table().c_str(),
                      static_cast<unsigned long long>(versions),
                      static_cast<unsigned long long>(Below(versions + 1)));
        out += line;
    } else if (kind < 72) {
        AppendDatabase(out);
        static const char *const recordErrors[]
            = {"\tRecord %llu is wrong length in table %s (%d)\n",
               "\tChain for record %llu is broken in table %s (%d)\n",
               "\tData page %llu {sequence 7} is confused in table %s (%d)\n"};
        // Each of these formats must take the record number, the table name and the table number
        // in this order. The string from Table() is a temporary that lives until the call has
        // finished.
        std::snprintf(line, sizeof line, recordErrors[Below(3)],
                      static_cast<unsigned long long>(Below(5000000)), Table().c_str(),
                      static_cast<int>(128 + Below(60)));
        out += line;
    } else if (kind < 74) {
        AppendDatabase(out);
        std::snprintf(line, sizeof line,
                      "\tIndex %d is corrupt on page %llu in table %s (%d)\n\tpage %llu, "
                      "candidate %llu\n",
                      static_cast<int>(Below(9) + 1),
                      static_cast<unsigned long long>(Below(2000000)), Table().c_str(),
                      static_cast<int>(128 + Below(60)),
                      static_cast<unsigned long long>(Below(2000000)),
                      static_cast<unsigned long long>(Below(100)));
        out += line;
    } else if (kind < 80) {
        AppendDatabase(out);
        if (Below(2))
            out += "\tValidation started\n";
        else {
            std::snprintf(line, sizeof line,
                          "\tValidation finished: %d errors, %d warnings, %d fixed\n",
                          static_cast<int>(Below(4)), static_cast<int>(Below(3)), 0);
            out += line;
        }
    } else if (kind < 81) {
        // The first three counters stay below 1000000 and Next starts there, so Next is the
        // highest in every such entry.
        std::snprintf(line, sizeof line,
                      "\tSweep is %s by %s\n\tDatabase \"%s\" \n\tOIT %llu, OAT %llu, OST %llu, "
                      "Next %llu\n",
                      Below(2) ? "started" : "finished", kUsers[Below(kUsers.size())],
                      DatabaseName(Below(kDatabases)).c_str(),
                      static_cast<unsigned long long>(100000 + Below(900000)),
                      static_cast<unsigned long long>(100000 + Below(900000)),
                      static_cast<unsigned long long>(100000 + Below(900000)),
                      static_cast<unsigned long long>(1000000 + Below(900000)));
        out += line;
    } else if (kind < 85) {
        AppendDatabase(out);
        std::snprintf(line, sizeof line,
                      "\tinternal Firebird consistency check (cannot find record back version "
                      "(291), file: vio.cpp line: %d)\n",
                      static_cast<int>(Below(2) ? 5037 : 1316));
        out += line;
    } else if (kind < 94) {
        out += "\tAuthentication error\n\tNo matching plugins on server\n";
    } else if (kind < 97) {
        AppendDatabase(out);
        out += Below(2) ? "\tShutdown of database completed\n" : "\tDatabase is online\n";
    } else if (kind < 99) {
        std::snprintf(line, sizeof line,
                      "\tShutting down the server with %d active connection(s) to %d database(s), "
                      "0 active service(s)\n",
                      static_cast<int>(Below(50)), static_cast<int>(Below(12)));
        out += line;
    } else {
        out += classic ? "\tGuardian starting: C:\\Programme\\Firebird\\bin\\fbserver.exe\n"
                       : "\t/usr/sbin/fbguard: guardian starting /usr/sbin/firebird\n";
    }
}

// Text already in the buffer counts towards the minimum, so a caller wanting that much new text
// passes an empty one. Entries are never cut: the result may be longer by part of an entry, and a
// minimum of 0 adds nothing.
void LogGenerator::AppendUntil(std::string &out, std::size_t minimumSize)
{
    while (out.size() < minimumSize)
        AppendEntry(out);
}

} // namespace bench
