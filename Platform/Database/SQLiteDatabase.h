#pragma once
// A thin wrapper over SQLite: a database connection, prepared statements with bound parameters,
// result sets read by column name or index, and transactions that roll back on failure.
// Values only ever reach SQL through bound parameters. Nothing throws; failures are return values,
// with the reason in lastErrorMessage().
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A bound parameter or a column value: NULL, integer, real, text or blob.
struct SQLBlob {
    std::string bytes;
};
// Text bound without a copy: the text must stay alive until the call it is passed to returns (and,
// for a query, until its result set is closed).
struct SQLTextRef {
    std::string_view text;
};
using SQLValue = std::variant<std::monostate, int64_t, double, std::string, SQLBlob, SQLTextRef>;

// Convenience makers so call sites read naturally: {sqlInt(id), sqlText(name), sqlNull()}.
inline SQLValue sqlNull() { return std::monostate {}; }
inline SQLValue sqlInt(int64_t v) { return v; }
inline SQLValue sqlDouble(double v) { return v; }
inline SQLValue sqlText(std::string v) { return SQLValue(std::move(v)); }
inline SQLValue sqlText(const char* v) { return v ? SQLValue(std::string(v)) : SQLValue(std::monostate {}); }
inline SQLValue sqlText(const std::optional<std::string>& v) { return v ? SQLValue(*v) : SQLValue(std::monostate {}); }
inline SQLValue sqlBool(bool v) { return int64_t(v ? 1 : 0); }

class SQLiteDatabase;

// The rows of one query. Move-only; the statement is reset when the set is destroyed or closed.
class SQLiteResultSet {
public:
    SQLiteResultSet(SQLiteResultSet&&) noexcept;
    SQLiteResultSet& operator=(SQLiteResultSet&&) noexcept;
    SQLiteResultSet(const SQLiteResultSet&) = delete;
    SQLiteResultSet& operator=(const SQLiteResultSet&) = delete;
    ~SQLiteResultSet();

    // Steps to the next row; false at the end or on an error (then failed() is true).
    [[nodiscard]] bool next();
    [[nodiscard]] bool failed() const { return m_failed; }
    void close();

    int columnCount() const;
    std::string columnName(int index) const;
    // Index of a column by name (case-insensitive, as SQLite compares names); -1 when absent.
    int columnIndex(std::string_view name) const;

    [[nodiscard]] bool columnIsNull(int index) const;
    [[nodiscard]] bool columnIsNull(std::string_view name) const;
    // Typed reads. A NULL or missing column reads as 0 / 0.0 / nullopt; SQLite converts other types.
    int64_t intForColumn(int index) const;
    int64_t intForColumn(std::string_view name) const;
    double doubleForColumn(int index) const;
    double doubleForColumn(std::string_view name) const;
    [[nodiscard]] bool boolForColumn(int index) const { return intForColumn(index) != 0; }
    [[nodiscard]] bool boolForColumn(std::string_view name) const { return intForColumn(name) != 0; }
    [[nodiscard]] std::optional<std::string> stringForColumn(int index) const;
    [[nodiscard]] std::optional<std::string> stringForColumn(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> blobForColumn(int index) const;
    SQLValue valueForColumn(int index) const;

private:
    friend class SQLiteDatabase;
    struct Cached;
    SQLiteResultSet(std::shared_ptr<Cached> stmt, std::weak_ptr<SQLiteDatabase> db);
    std::shared_ptr<Cached> m_stmt;
    std::weak_ptr<SQLiteDatabase> m_db;
    bool m_failed = false;
    bool m_done = false;
};

class SQLiteDatabase : public NSObject {
public:
    // Opens (creating when missing) the database file. nullptr when the file cannot be opened; the
    // reason goes to `error`. The connection uses WAL journaling and a busy timeout.
    [[nodiscard]] static std::shared_ptr<SQLiteDatabase> open(const std::string& path, std::string* error = nullptr);
    ~SQLiteDatabase() override;

    void close();
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    // Runs one statement that returns no rows, with its parameters bound in order.
    [[nodiscard]] bool executeUpdate(std::string_view sql, std::initializer_list<SQLValue> params = {});
    [[nodiscard]] bool executeUpdate(std::string_view sql, const std::vector<SQLValue>& params);
    // Runs one query; nullopt when it cannot be prepared or bound.
    [[nodiscard]] std::optional<SQLiteResultSet> executeQuery(std::string_view sql, std::initializer_list<SQLValue> params = {});
    [[nodiscard]] std::optional<SQLiteResultSet> executeQuery(std::string_view sql, const std::vector<SQLValue>& params);
    // Runs several statements without parameters (schema creation only; never with outside data).
    [[nodiscard]] bool executeStatements(std::string_view sql);

    // Runs `body` inside a transaction (a savepoint when one is already open). The changes are kept
    // when `body` returns true and every statement succeeded; otherwise all of them are undone.
    [[nodiscard]] bool inTransaction(const std::function<bool()>& body);
    [[nodiscard]] bool isInTransaction() const { return m_depth > 0; }

    // Checks the file's structure ("PRAGMA quick_check"); false for a damaged or foreign file.
    [[nodiscard]] bool checkIntegrity();

    int64_t lastInsertRowId() const;
    int changes() const;
    int lastErrorCode() const { return m_lastErrorCode; }
    const std::string& lastErrorMessage() const { return m_lastErrorMessage; }
    [[nodiscard]] bool hadError() const { return m_lastErrorCode != 0; }
    // The last error says the file is damaged or is not a database (SQLite's CORRUPT or NOTADB):
    // the one question app code asks about an error, so it never reads raw SQLite codes.
    [[nodiscard]] bool lastErrorIsDamage() const;

protected:
    SQLiteDatabase() = default;

private:
    friend class SQLiteResultSet;
    std::shared_ptr<SQLiteResultSet::Cached> prepare(std::string_view sql);
    // `copy`: SQLite keeps its own copy of texts and blobs (queries, whose rows are read later).
    [[nodiscard]] bool bind(sqlite3_stmt* stmt, const SQLValue* params, size_t count, bool copy);
    [[nodiscard]] bool runUpdate(std::string_view sql, const SQLValue* params, size_t count);
    [[nodiscard]] std::optional<SQLiteResultSet> runQuery(std::string_view sql, const SQLValue* params, size_t count);
    void setError();
    void clearError();

    sqlite3* m_db = nullptr;
    std::string m_path;
    int m_depth = 0;
    bool m_failedInTransaction = false;
    int m_lastErrorCode = 0;
    std::string m_lastErrorMessage;
    std::unordered_map<std::string, std::shared_ptr<SQLiteResultSet::Cached>> m_cache;
};
