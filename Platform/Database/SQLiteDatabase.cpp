/*
 * Wraps an SQLite connection with cached prepared statements, bound parameters, result sets and
 * nested transactions. Updates and queries both go through prepare, which lends out a statement
 * marked in use, and bind, which fills its parameters; the result set holding the statement resets
 * it and gives it back in close. A failure to prepare, bind or step is recorded in the database
 * object and, inside a transaction, also raises a flag that makes inTransaction undo the work.
 */
#include <Database/SQLiteDatabase.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

// Shared by the cache and the result set reading it. Code that finalizes stmt early must also null
// it, or the destructor would finalize it a second time.
struct SQLiteResultSet::Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    bool cached = false; // owned by the database's cache (else finalized when the set ends)
    ~Cached()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};


// --- Result set ------------------------------------------------------------------------------------

SQLiteResultSet::SQLiteResultSet(std::shared_ptr<Cached> stmt, std::weak_ptr<SQLiteDatabase> db)
    : m_stmt(std::move(stmt))
    , m_db(std::move(db))
{
}

// Moving empties the source's pointer, so its close does nothing and the statement is given back
// once, by the new holder.
SQLiteResultSet::SQLiteResultSet(SQLiteResultSet&& o) noexcept
    : m_stmt(std::move(o.m_stmt))
    , m_db(std::move(o.m_db))
    , m_failed(o.m_failed)
    , m_done(o.m_done)
{
}

SQLiteResultSet& SQLiteResultSet::operator=(SQLiteResultSet&& o) noexcept
{
    if (this != &o) {
        // The statement held so far must be given back first, or it would stay marked in use and
        // its cache entry could not be reused.
        close();
        m_stmt = std::move(o.m_stmt);
        m_db = std::move(o.m_db);
        m_failed = o.m_failed;
        m_done = o.m_done;
    }
    return *this;
}

SQLiteResultSet::~SQLiteResultSet() { close(); }

void SQLiteResultSet::close()
{
    if (!m_stmt)
        return;
    // stmt is null here if the database was closed first and finalized its cached statements.
    if (m_stmt->stmt) {
        // The reset ends the read and releases its locks; clearing the bindings drops pointers to
        // caller memory that runUpdate bound without copying.
        sqlite3_reset(m_stmt->stmt);
        sqlite3_clear_bindings(m_stmt->stmt);
    }
    m_stmt->inUse = false;
    // A cached statement stays prepared for the next call; a one-off belongs to this set alone and
    // ends with it.
    if (!m_stmt->cached && m_stmt->stmt) {
        sqlite3_finalize(m_stmt->stmt);
        m_stmt->stmt = nullptr;
    }
    m_stmt.reset();
}

bool SQLiteResultSet::next()
{
    // m_done prevents a further step, which could make SQLite run a finished statement again from
    // its first row.
    if (!m_stmt || !m_stmt->stmt || m_done)
        return false;
    int rc = sqlite3_step(m_stmt->stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        // A one-off statement can outlive the database object, in which case only m_failed records
        // the error.
        if (auto db = m_db.lock()) {
            db->setError();
        }
    }
    return false;
}

int SQLiteResultSet::columnCount() const
{
    return m_stmt && m_stmt->stmt ? sqlite3_column_count(m_stmt->stmt) : 0;
}

std::string SQLiteResultSet::columnName(int index) const
{
    // columnCount is 0 for a closed set, so this check also keeps m_stmt from being dereferenced
    // when null.
    if (index < 0 || index >= columnCount())
        return {};
    const char* n = sqlite3_column_name(m_stmt->stmt, index);
    return n ? n : "";
}

// Ignores case and returns the first match. A miss gives -1, which the index-based getters treat
// as a null column.
int SQLiteResultSet::columnIndex(std::string_view name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(m_stmt->stmt, i);
        if (!c)
            continue;
        std::string_view cn(c);
        if (cn.size() == name.size()
            && std::equal(cn.begin(), cn.end(), name.begin(), [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
            return i;
    }
    return -1;
}

bool SQLiteResultSet::columnIsNull(int index) const
{
    // The typed getters ask here first, so a bad index or a closed set yields their null result
    // without reaching SQLite.
    if (index < 0 || index >= columnCount())
        return true;
    return sqlite3_column_type(m_stmt->stmt, index) == SQLITE_NULL;
}

bool SQLiteResultSet::columnIsNull(std::string_view name) const { return columnIsNull(columnIndex(name)); }

int64_t SQLiteResultSet::intForColumn(int index) const
{
    if (columnIsNull(index))
        return 0;
    return sqlite3_column_int64(m_stmt->stmt, index);
}

int64_t SQLiteResultSet::intForColumn(std::string_view name) const { return intForColumn(columnIndex(name)); }

double SQLiteResultSet::doubleForColumn(int index) const
{
    if (columnIsNull(index))
        return 0;
    return sqlite3_column_double(m_stmt->stmt, index);
}

double SQLiteResultSet::doubleForColumn(std::string_view name) const { return doubleForColumn(columnIndex(name)); }

std::optional<std::string> SQLiteResultSet::stringForColumn(int index) const
{
    if (columnIsNull(index))
        return std::nullopt;
    const unsigned char* t = sqlite3_column_text(m_stmt->stmt, index);
    if (!t)
        return std::nullopt;
    // Asked after the text call, which may convert the value and change its byte count. Using the
    // length also keeps embedded zero bytes.
    int n = sqlite3_column_bytes(m_stmt->stmt, index);
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
}

std::optional<std::string> SQLiteResultSet::stringForColumn(std::string_view name) const { return stringForColumn(columnIndex(name)); }

std::optional<std::string> SQLiteResultSet::blobForColumn(int index) const
{
    if (columnIsNull(index))
        return std::nullopt;
    const void* b = sqlite3_column_blob(m_stmt->stmt, index);
    int n = sqlite3_column_bytes(m_stmt->stmt, index);
    // SQLite returns a null pointer for a zero-length blob; it becomes an empty string, while
    // nullopt is kept for NULL.
    if (!b || n <= 0)
        return std::string();
    return std::string(static_cast<const char*>(b), static_cast<size_t>(n));
}

SQLValue SQLiteResultSet::valueForColumn(int index) const
{
    if (columnIsNull(index))
        return std::monostate {};
    // This is the type of the value in the current row, not the column's declared type, so it can
    // differ from row to row.
    switch (sqlite3_column_type(m_stmt->stmt, index)) {
    case SQLITE_INTEGER: return intForColumn(index);
    case SQLITE_FLOAT: return doubleForColumn(index);
    case SQLITE_BLOB: return SQLBlob { blobForColumn(index).value_or("") };
    default: return stringForColumn(index).value_or("");
    }
}

// --- Database --------------------------------------------------------------------------------------

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path, std::string* error)
{
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A failed open usually still yields a handle, which carries the message and has to be closed.
    if (rc != SQLITE_OK) {
        if (error)
            *error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        if (handle)
            sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_extended_result_codes(handle, 1);
    // Waits up to 2000 ms for another connection's lock before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(handle, 2000);
    auto db = makeObject<SQLiteDatabase>();
    db->m_db = handle;
    db->m_path = path;
    // Journal settings: a damaged or foreign file fails here, which callers see as a failed open.
    if (!db->executeStatements("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
        if (error)
            *error = db->lastErrorMessage();
        db->close();
        return nullptr;
    }
    return db;
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

// Finalizes cached statements even while a result set holds them; the nulled stmt makes that set
// read as finished. One-off statements stay valid, because sqlite3_close_v2 keeps the connection
// until the last of them is finalized.
void SQLiteDatabase::close()
{
    if (!m_db)
        return;
    for (auto& [sql, c] : m_cache) {
        if (c->stmt) {
            sqlite3_finalize(c->stmt);
            c->stmt = nullptr;
        }
    }
    m_cache.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
}

// Call it right after the failure, before another SQLite call replaces the connection's error. A
// code of 0 becomes SQLITE_ERROR, so a recorded failure does not look like success. The
// transaction flag stays raised even if a later statement succeeds and clears the error.
void SQLiteDatabase::setError()
{
    m_lastErrorCode = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    if (m_lastErrorCode == 0)
        m_lastErrorCode = SQLITE_ERROR;
    m_lastErrorMessage = m_db ? sqlite3_errmsg(m_db) : "database is closed";
    if (m_depth > 0)
        m_failedInTransaction = true;
}

void SQLiteDatabase::clearError()
{
    m_lastErrorCode = 0;
    m_lastErrorMessage.clear();
}

// Returns a statement already marked in use, or nullptr with the error recorded. The exact SQL
// text is the cache key, so a change in spacing makes another entry.
std::shared_ptr<SQLiteResultSet::Cached> SQLiteDatabase::prepare(std::string_view sql)
{
    if (!m_db) {
        m_lastErrorCode = SQLITE_MISUSE;
        m_lastErrorMessage = "database is closed";
        if (m_depth > 0)
            m_failedInTransaction = true;
        return nullptr;
    }
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end() && it->second->stmt && !it->second->inUse) {
        it->second->inUse = true;
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, key.c_str(), static_cast<int>(key.size()), &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        setError();
        if (stmt)
            sqlite3_finalize(stmt);
        // Blank text or a lone comment compiles to no statement yet reports SQLITE_OK, so the
        // general error set above is replaced with a specific one.
        if (rc == SQLITE_OK) { // empty statement
            m_lastErrorCode = SQLITE_MISUSE;
            m_lastErrorMessage = "empty statement";
        }
        return nullptr;
    }
    auto c = std::make_shared<SQLiteResultSet::Cached>();
    c->stmt = stmt;
    c->inUse = true;
    // If the text has an entry that is busy, as when the same query runs inside its own loop, the
    // new statement stays a one-off and its result set finalizes it.
    if (it == m_cache.end()) {
        c->cached = true;
        m_cache.emplace(std::move(key), c);
    }
    return c;
}

bool SQLiteDatabase::bind(sqlite3_stmt* stmt, const SQLValue* params, size_t count, bool copy)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    // SQLite would silently treat an unbound parameter as NULL, so a count that differs is refused
    // before anything is bound.
    if (static_cast<size_t>(expected) != count) {
        m_lastErrorCode = SQLITE_RANGE;
        m_lastErrorMessage = "wrong number of bound parameters";
        if (m_depth > 0)
            m_failedInTransaction = true;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        // SQLite numbers parameters from 1.
        const int idx = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        const SQLValue& v = params[i];
        if (std::holds_alternative<std::monostate>(v))
            rc = sqlite3_bind_null(stmt, idx);
        else if (auto p = std::get_if<int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, idx, *p);
        else if (auto d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, idx, *d);
        else if (auto s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text64(stmt, idx, s->data(), s->size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
        else if (auto r = std::get_if<SQLTextRef>(&v))
            rc = sqlite3_bind_text64(stmt, idx, r->text.data(), r->text.size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
        else if (auto b = std::get_if<SQLBlob>(&v))
            rc = sqlite3_bind_blob64(stmt, idx, b->bytes.data(), b->bytes.size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
        if (rc != SQLITE_OK) {
            setError();
            return false;
        }
    }
    return true;
}

bool SQLiteDatabase::runUpdate(std::string_view sql, const SQLValue* params, size_t count)
{
    auto c = prepare(sql);
    if (!c)
        return false;
    SQLiteResultSet guard(c, weakSelf<SQLiteDatabase>()); // resets the statement on every path
    // The values outlive this call and the statement is reset before it returns: no copies.
    if (!bind(c->stmt, params, count, false))
        return false;
    int rc;
    // Rows, such as those of a RETURNING clause, are stepped over so that the statement runs to
    // its end.
    do {
        rc = sqlite3_step(c->stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        setError();
        return false;
    }
    clearError();
    return true;
}

// Nothing is stepped here: the statement first runs at next(), so run-time errors appear there.
// The parameters are copied because the result set outlives the caller's values.
std::optional<SQLiteResultSet> SQLiteDatabase::runQuery(std::string_view sql, const SQLValue* params, size_t count)
{
    auto c = prepare(sql);
    if (!c)
        return std::nullopt;
    // Created before binding, so a failed bind still gives the statement back when rs goes out of
    // scope.
    SQLiteResultSet rs(c, weakSelf<SQLiteDatabase>());
    if (!bind(c->stmt, params, count, true))
        return std::nullopt;
    clearError();
    return rs;
}

bool SQLiteDatabase::executeUpdate(std::string_view sql, std::initializer_list<SQLValue> params)
{
    return runUpdate(sql, params.begin(), params.size());
}

bool SQLiteDatabase::executeUpdate(std::string_view sql, const std::vector<SQLValue>& params)
{
    return runUpdate(sql, params.data(), params.size());
}

std::optional<SQLiteResultSet> SQLiteDatabase::executeQuery(std::string_view sql, std::initializer_list<SQLValue> params)
{
    return runQuery(sql, params.begin(), params.size());
}

std::optional<SQLiteResultSet> SQLiteDatabase::executeQuery(std::string_view sql, const std::vector<SQLValue>& params)
{
    return runQuery(sql, params.data(), params.size());
}

// Runs semicolon-separated statements without parameters or the cache. It stops at the first
// failure, and earlier statements keep their effect unless a transaction surrounds them.
bool SQLiteDatabase::executeStatements(std::string_view sql)
{
    if (!m_db) {
        m_lastErrorCode = SQLITE_MISUSE;
        m_lastErrorMessage = "database is closed";
        return false;
    }
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &err);
    if (err)
        sqlite3_free(err);
    if (rc != SQLITE_OK) {
        setError();
        return false;
    }
    clearError();
    return true;
}

// The outermost call opens a real transaction and nested calls open savepoints named by depth,
// folio_sp1 for the first. The work is kept only if the body returns true, throws nothing and had
// no recorded statement failure.
bool SQLiteDatabase::inTransaction(const std::function<bool()>& body)
{
    if (!m_db) {
        m_lastErrorCode = SQLITE_MISUSE;
        m_lastErrorMessage = "database is closed";
        return false;
    }
    const bool outer = m_depth == 0;
    const std::string savepoint = "folio_sp" + std::to_string(m_depth);
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before the body
    // runs and not midway through it.
    if (!executeStatements(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint))
        return false;
    // The enclosing level's flag is set aside so this level is judged by its own failures; the two
    // are combined at the end.
    const bool outerFailed = m_failedInTransaction;
    m_failedInTransaction = false;
    ++m_depth;
    bool ok = false;
    try {
        ok = body();
    } catch (...) {
        // The exception goes no further: the caller sees false and SQLITE_ABORT.
        ok = false;
        m_lastErrorCode = SQLITE_ABORT;
        m_lastErrorMessage = "exception inside a transaction";
    }
    ok = ok && !m_failedInTransaction;
    --m_depth;
    if (ok)
        ok = executeStatements(outer ? "COMMIT" : "RELEASE " + savepoint);
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the nested case also
    // releases it.
    if (!ok) {
        // Saved first because a successful undo clears the error. A body that returns false with
        // no error recorded is reported as SQLITE_ABORT.
        const int code = m_lastErrorCode ? m_lastErrorCode : SQLITE_ABORT;
        std::string message = m_lastErrorMessage.empty() ? "transaction rolled back" : m_lastErrorMessage;
        // The caller is told of the failure that caused the undo; a failed undo itself (SQLite
        // has then rolled back already, or the connection is gone) changes nothing it could act on.
        if (outer)
            (void)executeStatements("ROLLBACK");
        else
            (void)executeStatements("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint);
        m_lastErrorCode = code;
        m_lastErrorMessage = std::move(message);
    }
    // A failed inner part fails the whole: its caller's transaction must not commit half a change.
    m_failedInTransaction = outer ? false : (outerFailed || !ok);
    return ok;
}

// A sound database gives a single row reading "ok"; a problem gives other text. A query that
// cannot run also counts as a failed check.
bool SQLiteDatabase::checkIntegrity()
{
    auto rs = executeQuery("PRAGMA quick_check");
    if (!rs || !rs->next())
        return false;
    return rs->stringForColumn(0).value_or("") == "ok";
}

bool SQLiteDatabase::lastErrorIsDamage() const
{
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = m_lastErrorCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int64_t SQLiteDatabase::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// Counts the rows of the latest INSERT, UPDATE or DELETE; other statements leave it unchanged, so
// read it straight after the update.
int SQLiteDatabase::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }
