#pragma once

#include "server/DatabaseConnection.h"
#include "server/FirebirdError.h"

#include <map>
#include <string>
#include <vector>

// A DatabaseConnection that writes every call into a log, one line per call ("open db", "start",
// "execute sql", "query sql", "commit", "rollback", "close"), and either answers from a script or
// hands each call on to a real connection. Calls that throw are logged with " -> error".
class RecordingConnection : public DatabaseConnection
{
public:
    // Without a real connection, the scripted answers below apply.
    explicit RecordingConnection(DatabaseConnection *real = nullptr) : m_real(real) { }

    std::vector<std::string> log;

    // Scripted answers: calls that fail, with the message they raise, keyed by the log line without
    // " -> error" (every time) or by that line, "#" and the call's occurrence ("commit#2": only
    // the second commit); and the rows a query gives before it ends or fails.
    std::map<std::string, std::string> failures;
    std::map<std::string, std::vector<std::string>> rows;

    void Open(const std::string &database) override
    {
        call("open " + database, [&] {
            if (m_real)
                m_real->Open(database);
            else
                m_open = true;
        });
    }
    bool IsOpen() const override { return m_real ? m_real->IsOpen() : m_open; }
    void Close() override
    {
        call("close", [&] {
            if (m_real)
                m_real->Close();
            m_open = m_transaction = false;
        });
    }
    void StartTransaction() override
    {
        call("start", [&] {
            if (m_real)
                m_real->StartTransaction();
            else
                m_transaction = true;
        });
    }
    bool InTransaction() const override { return m_real ? m_real->InTransaction() : m_transaction; }
    void Commit() override
    {
        call("commit", [&] {
            if (m_real)
                m_real->Commit();
            else
                m_transaction = false;
        });
    }
    void Rollback() override
    {
        call("rollback", [&] {
            if (m_real)
                m_real->Rollback();
            m_transaction = false;
        });
    }
    void Execute(const std::string &sql) override
    {
        call("execute " + sql, [&] {
            if (m_real)
                m_real->Execute(sql);
        });
    }
    void ForEachFirstColumn(const std::string &sql,
                            const std::function<void(const std::string &)> &row) override
    {
        const std::string line = "query " + sql;
        log.push_back(line);
        try {
            if (m_real) {
                m_real->ForEachFirstColumn(sql, row);
                return;
            }
            for (const auto &text : rows[sql])
                row(text);
            fail(line);
        } catch (const FirebirdError &) {
            log.back() += " -> error";
            throw;
        }
    }

    // The log lines that start with a prefix.
    std::vector<std::string> Lines(const std::string &prefix) const
    {
        std::vector<std::string> found;
        for (const auto &line : log)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

private:
    template<typename Action>
    void call(const std::string &line, Action action)
    {
        log.push_back(line);
        try {
            if (!m_real)
                fail(line);
            action();
        } catch (const FirebirdError &) {
            log.back() += " -> error";
            throw;
        }
    }

    void fail(const std::string &line)
    {
        const int occurrence = ++m_occurrences[line];
        auto failure = failures.find(line + "#" + std::to_string(occurrence));
        if (failure == failures.end())
            failure = failures.find(line);
        if (failure != failures.end())
            throw FirebirdError(failure->second);
    }

    DatabaseConnection *m_real;
    bool m_open = false;
    bool m_transaction = false;
    std::map<std::string, int> m_occurrences;
};
