/*
 * Keeps the app's local data in SQLite: one catalogue file shared by all users (layouts, themes,
 * music, log records) and one file per signed-in user (settings, work lists, works, messages,
 * notices). Both open on first use through openStore, which also creates the tables; the user file
 * first needs setSignedInUserID with a positive ID, and until then user calls find no database and
 * give empty or failed results. Records are mostly kept as JSON text beside a few columns for
 * lookup and order, and become models again on reading. One shared state holds the open databases,
 * the current user and the last error, which later calls overwrite, so lastError() must be read
 * straight after the call it concerns.
 */
#include <Main/Tools/RZSqliteTool.h>

#include <Database/SQLiteDatabase.h>
#include <Foundation/Device.h>
#include <Foundation/Digest.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSDate.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Libs/BNXExtension/BNXTextCache.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

using namespace NSObjectDictAndModel;

// The customBgm value that marks a row as a service entry; any other value is the identity of a
// user's own entry. The two partial indexes in the schema repeat this text, so both places must
// change together.
constexpr const char* kServiceMusic = "网络";

// Runs on every open, which is why each statement allows for what already exists. A column added
// to a CREATE TABLE here does not reach a file that already has the table. The two partial unique
// indexes give music two identities: service rows are unique by bgmID, the user's own rows by
// customBgm, so many of the latter may share bgmID 0.
constexpr const char* kCatalogueSchema = R"SQL(
CREATE TABLE IF NOT EXISTS t_layouts (
    layoutid INTEGER PRIMARY KEY,
    sort INTEGER NOT NULL DEFAULT 0,
    layout TEXT NOT NULL,
    category TEXT,
    show INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS i_layouts_sort ON t_layouts(sort, layoutid);
CREATE INDEX IF NOT EXISTS i_layouts_category ON t_layouts(category, sort, layoutid);
CREATE TABLE IF NOT EXISTS t_topics (
    serialNumber INTEGER PRIMARY KEY,
    topic TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS t_newbgmlist (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    bgmgroup TEXT,
    list TEXT NOT NULL,
    bgmID INTEGER NOT NULL DEFAULT 0,
    customBgm TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS i_bgm_service ON t_newbgmlist(bgmID) WHERE customBgm = '网络';
CREATE UNIQUE INDEX IF NOT EXISTS i_bgm_custom ON t_newbgmlist(customBgm) WHERE customBgm <> '网络';
CREATE INDEX IF NOT EXISTS i_bgm_group ON t_newbgmlist(bgmgroup);
CREATE TABLE IF NOT EXISTS t_logs (
    logid INTEGER PRIMARY KEY AUTOINCREMENT,
    createat TEXT NOT NULL,
    method TEXT, level TEXT, code TEXT, url TEXT, respones TEXT, error TEXT,
    headers TEXT, errorcode INTEGER, errordescription TEXT, userId INTEGER NOT NULL DEFAULT 0,
    device TEXT, systemversion TEXT, appversion TEXT, nettype TEXT, carrier TEXT, publicaddress TEXT);
PRAGMA user_version = 1;
)SQL";

// Each key starts with userId although every user has a file of their own, so statements must
// always bind the current user. The access_token columns hold a fixed tag naming the kind of row,
// such as 'list' or 'trash', and no sign-in token.
constexpr const char* kUserSchema = R"SQL(
CREATE TABLE IF NOT EXISTS t_mainsettings (
    workid INTEGER NOT NULL,
    userId INTEGER NOT NULL,
    backgroundColor TEXT, bgm TEXT, animationStyle TEXT, mode TEXT,
    colorIndex INTEGER, animationStyleIndex INTEGER, bgmIndex INTEGER, modeIndex INTEGER,
    customBgm TEXT,
    PRIMARY KEY (userId, workid));
CREATE TABLE IF NOT EXISTS t_list (
    userId INTEGER NOT NULL,
    workid INTEGER NOT NULL,
    list TEXT NOT NULL,
    createat TEXT,
    access_token TEXT NOT NULL DEFAULT 'list',
    PRIMARY KEY (userId, workid));
CREATE TABLE IF NOT EXISTS t_trash (
    userId INTEGER NOT NULL,
    workid INTEGER NOT NULL,
    list TEXT NOT NULL,
    createat TEXT,
    access_token TEXT NOT NULL DEFAULT 'trash',
    PRIMARY KEY (userId, workid));
CREATE TABLE IF NOT EXISTS t_publish (
    userId INTEGER NOT NULL,
    workid INTEGER NOT NULL,
    pages TEXT NOT NULL,
    work TEXT NOT NULL,
    ismodel INTEGER NOT NULL DEFAULT 0,
    name TEXT,
    thumbnail TEXT,
    access_token TEXT NOT NULL DEFAULT 'publish',
    PRIMARY KEY (userId, workid));
CREATE TABLE IF NOT EXISTS t_workver (
    userId INTEGER NOT NULL,
    workid INTEGER NOT NULL,
    workver INTEGER NOT NULL,
    PRIMARY KEY (userId, workid));
CREATE TABLE IF NOT EXISTS t_message (
    userId INTEGER NOT NULL,
    selfId TEXT NOT NULL,
    createat TEXT,
    message TEXT NOT NULL,
    haveread INTEGER,
    PRIMARY KEY (userId, selfId));
CREATE INDEX IF NOT EXISTS i_message_createat ON t_message(userId, createat);
CREATE TABLE IF NOT EXISTS t_notifications (
    userId INTEGER NOT NULL,
    onlyid INTEGER NOT NULL,
    creatat TEXT NOT NULL,
    notification TEXT NOT NULL,
    issystemmessage INTEGER NOT NULL DEFAULT 1,
    access_token TEXT NOT NULL DEFAULT 'systemNotifo',
    PRIMARY KEY (userId, onlyid));
CREATE INDEX IF NOT EXISTS i_notifications_creatat ON t_notifications(userId, creatat);
PRAGMA user_version = 1;
)SQL";

// The one shared state behind the static calls. userID is who is signed in, openUserID is whose
// file the `user` handle has open; they may differ for a moment when the user changes, and the
// handle must then be closed before it is used.
struct StoreState {
    // Empty means the default folder under the library directory.
    std::string directory;
    std::shared_ptr<SQLiteDatabase> catalogue;
    std::shared_ptr<SQLiteDatabase> user;
    // 0 means nobody is signed in.
    int64_t userID = 0;
    int64_t openUserID = 0;
    // Empty after a call that succeeded, so an empty result together with an empty text means
    // there was nothing to find.
    std::string lastError;
    bool lastErrorIsDamage = false;
    uint64_t generation = 0; // changes with the signed-in user (what is kept in memory for one user goes)
};

StoreState& state()
{
    // Built on the first call, so static start-up code elsewhere can already use the store.
    static StoreState s;
    return s;
}

std::string directoryPath()
{
    auto& s = state();
    if (!s.directory.empty())
        return s.directory;
    return Sandbox::libraryDirectory() + "/Databases";
}

// Compares the first 16 bytes with the mark every SQLite file starts with. A file of 1 to 15 bytes
// therefore counts as damaged, while a missing or empty one passes.
bool looksLikeDatabase(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true; // missing: SQLite creates it
    char header[16] = {};
    in.read(header, sizeof header);
    const auto got = in.gcount();
    if (got == 0)
        return true; // empty files are fresh databases
    // The length is given because the mark ends in a NUL byte; without it the view would stop
    // after 15 characters and never match.
    return got == 16 && std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16);
}

// Keeps a damaged file next to the fresh one instead of deleting it: nothing already stored is lost.
void moveAside(const std::string& path)
{
    std::error_code ec;
    const std::string suffix = ".corrupt-" + std::to_string(static_cast<int64_t>(NSDate::date().timeIntervalSince1970));
    // The write-ahead log and shared-memory files move too, or SQLite would take them for those of
    // the fresh file. With the time 1700000000, "user_7.sqlite-wal" becomes
    // "user_7.sqlite.corrupt-1700000000-wal", which still pairs with the renamed main file.
    for (const char* extra : { "", "-wal", "-shm" }) {
        const std::string p = path + extra;
        if (std::filesystem::exists(p, ec))
            std::filesystem::rename(p, path + suffix + extra, ec);
    }
}

// Opens or creates the file and brings its tables up, or returns null with lastError set. A
// damaged file is moved aside and an empty one started in its place; a failure that is not damage
// leaves the file where it is, so that a passing trouble does not cost the user their data.
std::shared_ptr<SQLiteDatabase> openStore(const std::string& path, const char* schema)
{
    std::error_code ec;
    // SQLite creates a missing file but not a missing folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    bool damaged = !looksLikeDatabase(path);
    if (!damaged) {
        auto db = SQLiteDatabase::open(path, &error);
        if (db && db->executeStatements(schema) && db->checkIntegrity())
            return db;
        // A file that would not open at all counts as damaged as well.
        damaged = !db || db->lastErrorIsDamage() || !db->checkIntegrity();
        if (db) {
            // The message is taken before close(), while the connection that holds it is still
            // open.
            error = db->lastErrorMessage();
            db->close();
        }
        if (!damaged) {
            state().lastError = error;
            return nullptr;
        }
    }
    // Reached only for a damaged file; from here on the path is expected to be free for a new
    // database.
    moveAside(path);
    auto db = SQLiteDatabase::open(path, &error);
    if (db && db->executeStatements(schema))
        return db;
    state().lastError = db ? db->lastErrorMessage() : error;
    return nullptr;
}

std::shared_ptr<SQLiteDatabase> catalogue()
{
    auto& s = state();
    // A failed open leaves the pointer null, so the next call tries again instead of remembering
    // the failure.
    if (!s.catalogue)
        s.catalogue = openStore(directoryPath() + "/catalogue.sqlite", kCatalogueSchema);
    return s.catalogue;
}

// The current user's database, opened when needed, or null when nobody is signed in. The ID is
// part of the file name, so user 7 works in "user_7.sqlite".
std::shared_ptr<SQLiteDatabase> user()
{
    auto& s = state();
    if (s.userID <= 0)
        return nullptr;
    // The handle belongs to another user; going on with it would write this user's rows into that
    // user's file.
    if (s.user && s.openUserID != s.userID) {
        s.user->close();
        s.user.reset();
    }
    if (!s.user) {
        s.user = openStore(directoryPath() + "/user_" + std::to_string(s.userID) + ".sqlite", kUserSchema);
        s.openUserID = s.userID;
    }
    return s.user;
}

// Records the outcome of a database step and hands `ok` back, so that callers can write `return
// noted(...)`. It must run before another statement on the same database, whose result would
// replace the message read here.
bool noted(const std::shared_ptr<SQLiteDatabase>& db, bool ok)
{
    state().lastError = ok ? std::string() : (db ? db->lastErrorMessage() : std::string("database unavailable"));
    state().lastErrorIsDamage = !ok && db && db->lastErrorIsDamage();
    return ok;
}

// The stored JSON texts of one read that could not be read. Each is reported once the read's rows
// are closed: as the read's lastError() and as a client log record, so that a damaged row is seen
// rather than read as an empty value (which the next save would then make permanent).
class Unreadable {
public:
    // Only the pointers are kept, so both names must outlive the object; the callers pass
    // literals.
    Unreadable(const char* table, const char* column) : m_table(table), m_column(column) { }
    void add(const std::string& key) { m_keys.push_back(key); }
    bool empty() const { return m_keys.empty(); }
    // Sets lastError() for the whole read: "" when every text could be read.
    void report();

private:
    const char* m_table;
    const char* m_column;
    std::vector<std::string> m_keys;
};

void Unreadable::report()
{
    auto& s = state();
    // Clearing here is what marks a read as successful, so a read that SQLite itself broke off
    // must not get this far.
    if (m_keys.empty()) {
        s.lastError.clear();
        s.lastErrorIsDamage = false;
        return;
    }
    // Keys 3 and 8 of the layouts give "stored layout of t_layouts 3, 8 cannot be read".
    std::string keys;
    for (const auto& k : m_keys)
        keys += (keys.empty() ? "" : ", ") + k;
    const std::string what = std::string("stored ") + m_column + " of " + m_table + " " + keys + " cannot be read";
    RZLogRecord record;
    record.Method = "STORE";
    record.Level = "Error";
    record.Code = "0";
    record.URL = std::string(m_table) + "." + m_column;
    record.Error = std::string("unreadable stored text");
    record.ErrorDescription = what;
    record.UserId = s.userID;
    const DeviceFacts facts = Device::current();
    record.Device = facts.model;
    record.SystemVersion = facts.systemVersion;
    record.Carrier = facts.carrier;
    record.AppVersion = NSBundle::mainBundle()->shortVersion();
    // The record is a report of the damage; failing to write it must not hide the damage itself.
    (void)RZSqliteTool::saveLogRecord(record);
    Log::error(what);
    // Set after saveLogRecord, because that call writes lastError for its own outcome and would
    // wipe this text. The damage flag stays false: the database file works, only a text inside it
    // is bad.
    s.lastError = what;
    s.lastErrorIsDamage = false;
}

// Runs one statement and records its outcome. A null database is reported as a failure, so callers
// can pass catalogue() or user() without testing it.
bool update(const std::shared_ptr<SQLiteDatabase>& db, std::string_view sql, std::initializer_list<SQLValue> params)
{
    if (!db)
        return noted(db, false);
    return noted(db, db->executeUpdate(sql, params));
}

// Runs the body as one unit: returning false from it undoes its writes. The body is not called for
// a null database, so lambdas may use the captured pointer without a test of their own.
bool transaction(const std::shared_ptr<SQLiteDatabase>& db, const std::function<bool()>& body)
{
    if (!db)
        return noted(db, false);
    return noted(db, db->inTransaction(body));
}

// Gives nothing for a NULL column, for text that is not JSON and for JSON that is not an object,
// so callers handle all three as one case.
std::optional<Json> parseObject(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto v = JSON::parse(*text);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

// Where a read's rows come from: the table, its JSON column and the column that names a row.
struct Source {
    const char* table;
    const char* column;
    // Used to name an unreadable row in the report, so the query must select it.
    const char* key;
    // Catalogue rows are service answers kept as sent: they are read as answers are, so that
    // nothing in them (a local path) reaches the device-only fields.
    DictScope scope = DictScope::Device;
};

// The result set has stopped early on an error (a damaged page of the file): the read failed.
bool readFailed(const std::shared_ptr<SQLiteDatabase>& db, const SQLiteResultSet& rs)
{
    if (!rs.failed())
        return false;
    // Takes SQLite's message now, before the caller closes the rows or runs anything else.
    noted(db, false);
    return true;
}

// The models of one JSON column of a query's rows (the query selects the source's key and column).
// A row whose text cannot be read is left out and reported (see Unreadable).
template<class T>
std::vector<std::shared_ptr<T>> models(const std::shared_ptr<SQLiteDatabase>& db, std::string_view sql, std::initializer_list<SQLValue> params, const Source& source)
{
    std::vector<std::shared_ptr<T>> out;
    // The comma runs noted for its effect and then returns the still empty list.
    if (!db)
        return noted(db, false), out;
    auto rs = db->executeQuery(sql, params);
    if (!rs)
        return noted(db, false), out;
    const int col = rs->columnIndex(source.column);
    const int key = rs->columnIndex(source.key);
    Unreadable unreadable(source.table, source.column);
    while (rs->next()) {
        auto dict = parseObject(rs->stringForColumn(col));
        auto m = dict ? modelWithKeyValues<T>(*dict, source.scope) : nullptr;
        // Conversion can fail even when the text parses, so a null model is reported like broken
        // JSON. A row with a NULL key appears as "?".
        if (m)
            out.push_back(std::move(m));
        else
            unreadable.add(rs->stringForColumn(key).value_or("?"));
    }
    // After a broken read report() is skipped, since with no bad texts it would clear the error
    // just noted. The rows read up to that point are still returned, so only lastError() tells a
    // short list from a whole one.
    const bool failed = readFailed(db, *rs);
    rs->close();
    if (!failed)
        unreadable.report();
    return out;
}

template<class T>
std::shared_ptr<T> lastModel(const std::shared_ptr<SQLiteDatabase>& db, std::string_view sql, std::initializer_list<SQLValue> params, const Source& source)
{
    // Builds a model for every matching row and keeps the last. This matters where several rows
    // can match: a service entry and the user's own entries may share a bgmID, and the one with
    // the highest id wins. If that row is unreadable, the one before it is returned and the damage
    // is reported.
    auto all = models<T>(db, sql, params, source);
    return all.empty() ? nullptr : all.back();
}

constexpr Source kLayouts { "t_layouts", "layout", "layoutid", DictScope::Service };
constexpr Source kTopics { "t_topics", "topic", "serialNumber", DictScope::Service };
// Music rows hold the user's own entries too, with their local files.
constexpr Source kMusic { "t_newbgmlist", "list", "id" };

// First column of the first row as an integer. 0 stands for a stored zero, for no row and for a
// failure alike; lastError() separates the last of these once a database is open.
int64_t scalar(const std::shared_ptr<SQLiteDatabase>& db, std::string_view sql, std::initializer_list<SQLValue> params)
{
    if (!db)
        return 0;
    auto rs = db->executeQuery(sql, params);
    if (!rs)
        return noted(db, false), 0;
    // No row is a success unless the step itself failed.
    if (!rs->next())
        return noted(db, !rs->failed()), 0;
    noted(db, true);
    return rs->intForColumn(0);
}

// Reads an ID that may arrive as a number or as text. A boolean, list or object is refused before
// conversion, so such a value never becomes a row key.
std::optional<int64_t> integerKey(const Json& dict, std::string_view key)
{
    const Json* v = JSON::find(dict, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!(v->is_number() || v->is_string()))
        return std::nullopt;
    return BNXDetail::toInteger(*v);
}

// --- Layouts --------------------------------------------------------------------------------------

bool upsertLayout(const std::shared_ptr<SQLiteDatabase>& db, const Json& layout)
{
    auto id = integerKey(layout, "ID");
    if (!layout.is_object() || !id)
        return false;
    // A missing, null or unreadable AllowSwitch counts as false, so the layout stays out of
    // cacheLayoutsAllowSwitch.
    const Json* allow = JSON::find(layout, "AllowSwitch");
    const bool show = allow && !allow->is_null() && BNXDetail::toBool(*allow).value_or(false);
    // An existing layout is updated in place. The columns beside the JSON repeat its values for
    // sorting and filtering, so they must be rewritten whenever the text is.
    return db->executeUpdate(
        "INSERT INTO t_layouts (layoutid, sort, layout, category, show) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(layoutid) DO UPDATE SET sort = excluded.sort, layout = excluded.layout, "
        "category = excluded.category, show = excluded.show;",
        { sqlInt(*id), sqlInt(JSON::integerOr(layout, "Sort", 0)), sqlText(JSON::write(layout)),
            sqlText(JSON::string(layout, "Category")), sqlBool(show) });
}

// --- Work lists -----------------------------------------------------------------------------------

bool upsertList(const std::shared_ptr<SQLiteDatabase>& db, const char* table, const char* tag, const Json& entry)
{
    auto id = integerKey(entry, "ID");
    if (!entry.is_object() || !id)
        return false;
    // A table name cannot be bound as a parameter, so it is joined into the text; pass only fixed
    // names here. On a repeat only the JSON changes, while createat keeps the value of the first
    // insert.
    const std::string sql = std::string("INSERT INTO ") + table
        + " (userId, workid, list, createat, access_token) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT(userId, workid) DO UPDATE SET list = excluded.list;";
    return db->executeUpdate(sql, { sqlInt(state().userID), sqlInt(*id), sqlText(JSON::write(entry)), sqlText(JSON::string(entry, "CreateAt")), sqlText(std::string(tag)) });
}

bool replaceLists(const char* table, const char* tag, const Json& entries)
{
    // Swaps the user's whole list for the given one. An empty array is valid and leaves the list
    // empty.
    auto db = user();
    if (!db || !entries.is_array())
        return noted(db, false);
    // Deleting and filling form one unit, so a failure brings the old list back. Entries that are
    // not objects are passed over, but an object without a usable ID fails the whole call: [{"ID":
    // 1}, null] stores one row, [{"ID": 1}, {}] changes nothing.
    return transaction(db, [&] {
        if (!db->executeUpdate(std::string("DELETE FROM ") + table + " WHERE userId = ?;", { sqlInt(state().userID) }))
            return false;
        for (const auto& e : entries)
            if (e.is_object() && !upsertList(db, table, tag, e))
                return false;
        return true;
    });
}

std::vector<std::shared_ptr<RZWorkList>> cacheLists(const char* table)
{
    return models<RZWorkList>(user(), std::string("SELECT workid, list FROM ") + table + " WHERE userId = ? ORDER BY workid DESC;", { sqlInt(state().userID) },
        { table, "list", "workid" });
}

std::shared_ptr<RZWorkList> searchList(const char* table, int64_t workID)
{
    return lastModel<RZWorkList>(user(), std::string("SELECT workid, list FROM ") + table + " WHERE userId = ? AND workid = ?;",
        { sqlInt(state().userID), sqlInt(workID) }, { table, "list", "workid" });
}

// --- Music ----------------------------------------------------------------------------------------

bool writeBgm(const std::shared_ptr<SQLiteDatabase>& db, const RZBgmModel& bgm)
{
    // An entry without customBgm has no identity to match by and is refused, which also fails the
    // transaction around it.
    if (!bgm.customBgm)
        return false;
    const std::string list = JSON::write(bgm.dictionary());
    // Updates first and inserts only when no row matched. An existing entry thereby keeps its id,
    // and with it its place in the lists, which are ordered by id.
    if (*bgm.customBgm == kServiceMusic) {
        if (!db->executeUpdate("UPDATE t_newbgmlist SET list = ?, name = ?, bgmgroup = ? WHERE bgmID = ? AND customBgm = ?;",
                { sqlText(list), sqlText(bgm.Name), sqlText(bgm.Category), sqlInt(bgm.Id), sqlText(std::string(kServiceMusic)) }))
            return false;
    } else {
        if (!db->executeUpdate("UPDATE t_newbgmlist SET list = ?, name = ? WHERE customBgm = ?;", { sqlText(list), sqlText(bgm.Name), sqlText(*bgm.customBgm) }))
            return false;
    }
    // SQLite counts matched rows even when the values were the same, so this means the entry
    // exists. It must directly follow the update, as changes() speaks of the latest statement.
    if (db->changes() > 0)
        return true;
    return db->executeUpdate("INSERT INTO t_newbgmlist (name, bgmgroup, list, bgmID, customBgm) VALUES (?, ?, ?, ?, ?);",
        { sqlText(bgm.Name), sqlText(bgm.Category), sqlText(list), sqlInt(bgm.Id), sqlText(*bgm.customBgm) });
}

// --- Logs -----------------------------------------------------------------------------------------

bool isSecretHeader(const std::string& name)
{
    // Header names ignore case, so the comparison is made in lower case. The lambda takes unsigned
    // char because tolower is undefined for negative char values.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "authorization" || lower == "cookie" || lower == "set-cookie" || lower == "proxy-authorization";
}

// --- Messages -------------------------------------------------------------------------------------

std::string stableMessageKey(const Json& message)
{
    // Makes a key out of the message's own values, so the same message gets the same key however
    // it came in. Commenter "5", work "9", type "1", time "T" and content "hi" give "5|9|1|T|hi",
    // which is then hashed; a missing part stays empty. Changing the parts or their order would
    // make stored messages look new.
    const Json* comment = JSON::dictionary(message, "Comment");
    const Json* commenter = JSON::dictionary(message, "Commenter");
    const Json* work = JSON::dictionary(message, "Work");
    const Json none = Json::object();
    std::string identity = JSON::stringOr(commenter ? *commenter : none, "Id") + "|" + JSON::stringOr(work ? *work : none, "Id") + "|"
        + JSON::stringOr(comment ? *comment : none, "Type") + "|" + JSON::stringOr(comment ? *comment : none, "CreateAt") + "|"
        + JSON::stringOr(comment ? *comment : none, "Content");
    return "msg-" + Digest::md5Hex(identity);
}

bool writeMessage(const std::shared_ptr<SQLiteDatabase>& db, const Json& message)
{
    // Returns true when a row was written. False means either a repeat that was ignored or a
    // failure, and the callers ask hadError() to tell which.
    const int64_t uid = state().userID;
    const Json* readed = JSON::find(message, "readed");
    // A message counts as unread unless "readed" is present and reads as true.
    const int64_t haveread = readed && !readed->is_null() && BNXDetail::toBool(*readed).value_or(false) ? 1 : 0;
    const Json* comment = JSON::dictionary(message, "Comment");
    const SQLValue createat = comment ? sqlText(JSON::string(*comment, "CreateAt")) : sqlNull();
    const std::string text = JSON::write(message);
    // A message that carries its own selfId is an update of a stored one: its text and read mark
    // replace the old, while createat stays and keeps its place in the order.
    if (auto selfId = JSON::string(message, "selfId"); selfId && !selfId->empty()) {
        return db->executeUpdate("INSERT INTO t_message (userId, selfId, createat, message, haveread) VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT(userId, selfId) DO UPDATE SET message = excluded.message, haveread = excluded.haveread;",
                   { sqlInt(uid), sqlText(*selfId), createat, sqlText(text), sqlInt(haveread) })
            && db->changes() > 0;
    }
    // A repeat of a message already kept (it came by push and by fetch) keeps the stored row and
    // its read mark.
    return db->executeUpdate("INSERT OR IGNORE INTO t_message (userId, selfId, createat, message, haveread) VALUES (?, ?, ?, ?, ?);",
               { sqlInt(uid), sqlText(stableMessageKey(message)), createat, sqlText(text), sqlInt(haveread) })
        && db->changes() > 0;
}

} // namespace

// --- Databases ------------------------------------------------------------------------------------

void RZSqliteTool::setDatabaseDirectory(const std::string& directory)
{
    // Closing first makes the next access open its files in the new folder; handles left open
    // would go on using the old one.
    closeDatabases();
    state().directory = directory;
}

std::string RZSqliteTool::databaseDirectory() { return directoryPath(); }

void RZSqliteTool::setSignedInUserID(int64_t userID)
{
    // Must be called before any user data is read or written. Zero and negative IDs both mean
    // signed out, and setting the same ID again changes nothing.
    auto& s = state();
    const int64_t before = s.userID;
    s.userID = userID > 0 ? userID : 0;
    // savePublish compares this number with the one it last saw and drops its cached element texts
    // when they differ.
    if (s.userID != before)
        ++s.generation;
    if (s.user && s.openUserID != s.userID) {
        s.user->close();
        s.user.reset();
    }
}

int64_t RZSqliteTool::signedInUserID() { return state().userID; }

void RZSqliteTool::closeDatabases()
{
    // The signed-in user stays set, so the next call simply opens the files again.
    auto& s = state();
    if (s.catalogue)
        s.catalogue->close();
    if (s.user)
        s.user->close();
    s.catalogue.reset();
    s.user.reset();
}

std::string RZSqliteTool::lastError() { return state().lastError; }

bool RZSqliteTool::lastErrorIsDamage() { return state().lastErrorIsDamage; }

std::shared_ptr<SQLiteDatabase> RZSqliteTool::catalogueDatabase() { return catalogue(); }

std::shared_ptr<SQLiteDatabase> RZSqliteTool::userDatabase() { return user(); }

// --- Layouts --------------------------------------------------------------------------------------

std::shared_ptr<RZModelLayout> RZSqliteTool::searchLayoutWithGuid(int64_t layoutID)
{
    // layoutid is the primary key, so at most one row matches.
    return lastModel<RZModelLayout>(catalogue(), "SELECT layoutid, layout FROM t_layouts WHERE layoutid = ?;", { sqlInt(layoutID) }, kLayouts);
}

std::vector<std::shared_ptr<RZModelLayout>> RZSqliteTool::cacheLayouts()
{
    return models<RZModelLayout>(catalogue(), "SELECT layoutid, layout FROM t_layouts ORDER BY sort, layoutid;", {}, kLayouts);
}

std::vector<std::shared_ptr<RZModelLayout>> RZSqliteTool::cacheLayoutsWith(const std::string& category)
{
    return models<RZModelLayout>(catalogue(), "SELECT layoutid, layout FROM t_layouts WHERE category = ? ORDER BY sort, layoutid;", { sqlText(category) }, kLayouts);
}

std::vector<std::shared_ptr<RZModelLayout>> RZSqliteTool::cacheLayoutsAllowSwitch()
{
    // The show column was derived from AllowSwitch when the layout was stored.
    return models<RZModelLayout>(catalogue(), "SELECT layoutid, layout FROM t_layouts WHERE show = 1 ORDER BY sort, layoutid;", {}, kLayouts);
}

bool RZSqliteTool::saveLayouts(const Json& layout)
{
    auto db = catalogue();
    if (!db || !layout.is_object() || !integerKey(layout, "ID"))
        return noted(db, false);
    return noted(db, upsertLayout(db, layout));
}

bool RZSqliteTool::saveLayoutsList(const Json& layouts)
{
    auto db = catalogue();
    if (!db || !layouts.is_array())
        return noted(db, false);
    // Every entry is checked before anything is written, so a single one without a usable ID
    // refuses the whole list. Accepted layouts are merged by ID; stored layouts that the list does
    // not name stay.
    for (const auto& l : layouts)
        if (!l.is_object() || !integerKey(l, "ID"))
            return noted(db, false);
    return transaction(db, [&] {
        for (const auto& l : layouts)
            if (!upsertLayout(db, l))
                return false;
        return true;
    });
}

// --- Themes ---------------------------------------------------------------------------------------

std::shared_ptr<RZTopic> RZSqliteTool::searchTopicWithID(int64_t serialNumber)
{
    return lastModel<RZTopic>(catalogue(), "SELECT serialNumber, topic FROM t_topics WHERE serialNumber = ?;", { sqlInt(serialNumber) }, kTopics);
}

std::vector<std::shared_ptr<RZTopic>> RZSqliteTool::cacheTopics()
{
    return models<RZTopic>(catalogue(), "SELECT serialNumber, topic FROM t_topics ORDER BY serialNumber ASC;", {}, kTopics);
}

bool RZSqliteTool::saveTopics(const Json& themes)
{
    auto db = catalogue();
    if (!db || !themes.is_array())
        return noted(db, false);
    // The table is emptied below, so at least one usable theme is required first. Without this
    // test an answer holding no themes would wipe the catalogue and still count as a success.
    const bool anyTheme = std::any_of(themes.begin(), themes.end(), [](const Json& t) { return t.is_object() && integerKey(t, "SerialNumber"); });
    if (!anyTheme)
        return noted(db, false);
    return transaction(db, [&] {
        if (!db->executeUpdate("DELETE FROM t_topics;"))
            return false;
        for (const auto& t : themes) {
            auto serial = t.is_object() ? integerKey(t, "SerialNumber") : std::nullopt;
            // Unlike in saveLayoutsList, an unusable entry is left out and the others are stored.
            if (!serial)
                continue;
            // Two themes with the same number do not fail the call; the later one stays.
            if (!db->executeUpdate("INSERT OR REPLACE INTO t_topics (serialNumber, topic) VALUES (?, ?);", { sqlInt(*serial), sqlText(JSON::write(t)) }))
                return false;
        }
        return true;
    });
}

// --- Music ----------------------------------------------------------------------------------------

bool RZSqliteTool::saveBGMlist(const RZBgmModel& bgm)
{
    auto db = catalogue();
    if (!db || !bgm.customBgm)
        return noted(db, false);
    // writeBgm may need an update and then an insert, and the transaction holds them together.
    return transaction(db, [&] { return writeBgm(db, bgm); });
}

std::vector<std::shared_ptr<RZBgmModel>> RZSqliteTool::cacheBgmList()
{
    return models<RZBgmModel>(catalogue(), "SELECT id, list FROM t_newbgmlist ORDER BY id;", {}, kMusic);
}

std::vector<std::shared_ptr<RZBgmModel>> RZSqliteTool::searchBgmWith(const std::string& group)
{
    // One group goes by a different name on the caller's side than in the table and is translated
    // here; other names are used as given.
    const std::string g = group == "我的音乐" ? "自定义" : group;
    return models<RZBgmModel>(catalogue(), "SELECT id, list FROM t_newbgmlist WHERE bgmgroup = ? ORDER BY id;", { sqlText(g) }, kMusic);
}

std::shared_ptr<RZBgmModel> RZSqliteTool::searchBgmWithID(int64_t bgmID)
{
    return lastModel<RZBgmModel>(catalogue(), "SELECT id, list FROM t_newbgmlist WHERE bgmID = ? ORDER BY id;", { sqlInt(bgmID) }, kMusic);
}

std::shared_ptr<RZBgmModel> RZSqliteTool::searchBgmWithCustomBgm(const std::string& customBgm)
{
    return lastModel<RZBgmModel>(catalogue(), "SELECT id, list FROM t_newbgmlist WHERE customBgm = ? ORDER BY id;", { sqlText(customBgm) }, kMusic);
}

int64_t RZSqliteTool::bgmCount() { return scalar(catalogue(), "SELECT COUNT(*) FROM t_newbgmlist;", {}); }

bool RZSqliteTool::saveServiceBgmList(const std::vector<RZBgmModel>& entries)
{
    auto db = catalogue();
    return transaction(db, [&] {
        // Removing the service's rows first also drops entries it no longer lists, while the
        // user's own music stays. The new rows get fresh, higher ids, so after a sync they come
        // behind the user's entries that were already there.
        if (!db->executeUpdate("DELETE FROM t_newbgmlist WHERE customBgm = ?;", { sqlText(std::string(kServiceMusic)) }))
            return false;
        // Each entry is copied because the mark is set on it; whatever customBgm the caller passed
        // is replaced. An Id that occurs twice ends as one row holding the later values.
        for (RZBgmModel e : entries) {
            e.customBgm = kServiceMusic;
            if (!writeBgm(db, e))
                return false;
        }
        return true;
    });
}

bool RZSqliteTool::saveBGMlists(const std::vector<RZBgmModel>& entries)
{
    auto db = catalogue();
    if (!db)
        return false;
    // Adds or updates without deleting. One entry lacking customBgm undoes the whole batch.
    return transaction(db, [&] {
        for (const RZBgmModel& e : entries)
            if (!writeBgm(db, e))
                return false;
        return true;
    });
}

// --- Logs -----------------------------------------------------------------------------------------

Json RZLogRecord::toJson() const
{
    // Optional texts are left out when unset rather than written as null, while Headers is always
    // an object. logId is not included, so a caller needing it for deleteLogRecordsUpTo must take
    // it from the record.
    Json j = Json::object();
    j["CreateAt"] = CreateAt;
    j["Method"] = Method;
    j["Level"] = Level;
    j["Code"] = Code;
    auto opt = [&](const char* k, const std::optional<std::string>& v) {
        if (v)
            j[k] = *v;
    };
    opt("URL", URL);
    opt("Respones", Respones);
    opt("Error", Error);
    j["Headers"] = Headers.is_object() ? Headers : Json::object();
    if (ErrorCode)
        j["ErrorCode"] = *ErrorCode;
    opt("ErrorDescription", ErrorDescription);
    j["UserId"] = UserId;
    opt("Device", Device);
    opt("SystemVersion", SystemVersion);
    opt("AppVersion", AppVersion);
    opt("NetType", NetType);
    opt("Carrier", Carrier);
    opt("PublicAddress", PublicAddress);
    return j;
}

bool RZSqliteTool::saveLogRecord(const RZLogRecord& record)
{
    auto db = catalogue();
    if (!db)
        return noted(db, false);
    Json headers = Json::object();
    // Headers that carry credentials are dropped here, so they do not reach the table or a later
    // upload whatever the caller put in the record.
    if (record.Headers.is_object())
        for (auto it = record.Headers.begin(); it != record.Headers.end(); ++it)
            if (!isSecretHeader(it.key()))
                headers[it.key()] = it.value();
    const std::string createAt = record.CreateAt.empty() ? NSDateQX::localTimestampText() : record.CreateAt;
    // Inserts the record and trims the oldest in one unit, which keeps the table bounded on every
    // write. The limit works on ids: if it were 3 and the new logid 10, rows up to 7 would go and
    // 8, 9 and 10 stay. Gaps in the ids can leave fewer rows than the limit.
    return transaction(db, [&] {
        return db->executeUpdate(
                   "INSERT INTO t_logs (createat, method, level, code, url, respones, error, headers, errorcode, errordescription, "
                   "userId, device, systemversion, appversion, nettype, carrier, publicaddress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                   { sqlText(createAt), sqlText(record.Method), sqlText(record.Level), sqlText(record.Code), sqlText(record.URL),
                       sqlText(record.Respones), sqlText(record.Error), sqlText(JSON::write(headers)),
                       record.ErrorCode ? sqlInt(*record.ErrorCode) : sqlNull(), sqlText(record.ErrorDescription), sqlInt(record.UserId),
                       sqlText(record.Device), sqlText(record.SystemVersion), sqlText(record.AppVersion), sqlText(record.NetType),
                       sqlText(record.Carrier), sqlText(record.PublicAddress) })
            && db->executeUpdate("DELETE FROM t_logs WHERE logid <= (SELECT MAX(logid) FROM t_logs) - ?;", { sqlInt(maxLogRecords) });
    });
}

int64_t RZSqliteTool::logRecordCount() { return scalar(catalogue(), "SELECT COUNT(*) FROM t_logs;", {}); }

std::vector<RZLogRecord> RZSqliteTool::cacheLogRecords(int64_t limit)
{
    std::vector<RZLogRecord> out;
    auto db = catalogue();
    if (!db)
        return out;
    // Oldest first, so that a batch cut off by the limit can be deleted by its highest logId
    // without losing newer records.
    auto rs = db->executeQuery("SELECT * FROM t_logs ORDER BY logid LIMIT ?;", { sqlInt(limit) });
    if (!rs)
        return noted(db, false), out;
    // A record whose headers cannot be read is left out (and deleted with the next upload that
    // passes it). It is not reported as a record of its own: the report would be a log record too.
    bool unreadable = false;
    while (rs->next()) {
        auto headers = parseObject(rs->stringForColumn("headers"));
        // A NULL column just means no headers and gives an empty object; only text that is there
        // but unreadable makes the record skipped.
        if (!headers && !rs->columnIsNull("headers")) {
            unreadable = true;
            continue;
        }
        RZLogRecord r;
        r.logId = rs->intForColumn("logid");
        r.CreateAt = rs->stringForColumn("createat").value_or("");
        r.Method = rs->stringForColumn("method").value_or("");
        r.Level = rs->stringForColumn("level").value_or("");
        r.Code = rs->stringForColumn("code").value_or("");
        r.URL = rs->stringForColumn("url");
        r.Respones = rs->stringForColumn("respones");
        r.Error = rs->stringForColumn("error");
        r.Headers = headers ? *headers : Json::object();
        // Tested for NULL so that an error code of 0 stays different from none at all.
        if (!rs->columnIsNull("errorcode"))
            r.ErrorCode = rs->intForColumn("errorcode");
        r.ErrorDescription = rs->stringForColumn("errordescription");
        r.UserId = rs->intForColumn("userId");
        r.Device = rs->stringForColumn("device");
        r.SystemVersion = rs->stringForColumn("systemversion");
        r.AppVersion = rs->stringForColumn("appversion");
        r.NetType = rs->stringForColumn("nettype");
        r.Carrier = rs->stringForColumn("carrier");
        r.PublicAddress = rs->stringForColumn("publicaddress");
        out.push_back(std::move(r));
    }
    // The records read before the failure are returned, with lastError() telling of it.
    if (readFailed(db, *rs))
        return out;
    state().lastError = unreadable ? "stored headers of t_logs cannot be read" : std::string();
    state().lastErrorIsDamage = false;
    return out;
}

bool RZSqliteTool::deleteLogRecordsUpTo(int64_t logId)
{
    // Give the highest logId that was dealt with: records added in the meantime have higher ids
    // and stay.
    return update(catalogue(), "DELETE FROM t_logs WHERE logid <= ?;", { sqlInt(logId) });
}

// --- Work settings --------------------------------------------------------------------------------

std::shared_ptr<RZMainSettingModel> RZSqliteTool::searchMainsettingWithID(int64_t workID)
{
    // Null when the work has no stored settings, when nobody is signed in or when the read failed.
    auto db = user();
    if (!db)
        return nullptr;
    auto rs = db->executeQuery("SELECT * FROM t_mainsettings WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
    if (!rs)
        return noted(db, false), nullptr;
    if (!rs->next())
        return noted(db, !rs->failed()), nullptr;
    noted(db, true);
    auto m = std::make_shared<RZMainSettingModel>();
    m->ID = rs->intForColumn("workid");
    // NULL columns get defaults, so the model can be used as it is: a white background and "push"
    // for both the animation and the mode.
    m->backgroundColor = rs->stringForColumn("backgroundColor").value_or("#FFFFFF");
    m->bgm = rs->stringForColumn("bgm").value_or("");
    m->animation = rs->stringForColumn("animationStyle").value_or("push");
    m->mode = rs->stringForColumn("mode").value_or("push");
    m->colorIndex = rs->intForColumn("colorIndex");
    m->animationIndex = rs->intForColumn("animationStyleIndex");
    m->bgmIndex = rs->intForColumn("bgmIndex");
    m->modeIndex = rs->intForColumn("modeIndex");
    m->customBgm = rs->stringForColumn("customBgm").value_or("");
    return m;
}

bool RZSqliteTool::saveMainSetting(const RZMainSettingModel& setting)
{
    auto db = user();
    // Settings of "work 0" would be shared by every work whose ID was never set.
    if (!db || setting.ID <= 0)
        return noted(db, false);
    // Every setting is overwritten, so the caller must pass the full model and not only the value
    // that changed. An unset customBgm is stored as empty text, which is also what the search
    // gives back.
    return update(db,
        "INSERT INTO t_mainsettings (workid, backgroundColor, bgm, animationStyle, mode, colorIndex, animationStyleIndex, bgmIndex, modeIndex, customBgm, userId) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(userId, workid) DO UPDATE SET backgroundColor = excluded.backgroundColor, "
        "bgm = excluded.bgm, animationStyle = excluded.animationStyle, mode = excluded.mode, colorIndex = excluded.colorIndex, "
        "animationStyleIndex = excluded.animationStyleIndex, bgmIndex = excluded.bgmIndex, modeIndex = excluded.modeIndex, customBgm = excluded.customBgm;",
        { sqlInt(setting.ID), sqlText(setting.backgroundColor), sqlText(setting.bgm), sqlText(setting.animation), sqlText(setting.mode),
            sqlInt(setting.colorIndex), sqlInt(setting.animationIndex), sqlInt(setting.bgmIndex), sqlInt(setting.modeIndex),
            sqlText(setting.customBgm.value_or("")), sqlInt(state().userID) });
}

bool RZSqliteTool::deleteMainsettingWithID(int64_t workID)
{
    return update(user(), "DELETE FROM t_mainsettings WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
}

// --- Work lists -----------------------------------------------------------------------------------

bool RZSqliteTool::saveWorkList(const Json& entry)
{
    auto db = user();
    if (!db)
        return noted(db, false);
    // Adds or updates one entry and leaves the rest of the list alone, unlike replaceWorkLists.
    return noted(db, upsertList(db, "t_list", "list", entry));
}

bool RZSqliteTool::saveTrashList(const Json& entry)
{
    auto db = user();
    if (!db)
        return noted(db, false);
    return noted(db, upsertList(db, "t_trash", "trash", entry));
}

bool RZSqliteTool::replaceWorkLists(const Json& entries) { return replaceLists("t_list", "list", entries); }

bool RZSqliteTool::replaceTrashLists(const Json& entries) { return replaceLists("t_trash", "trash", entries); }

std::shared_ptr<RZWorkList> RZSqliteTool::searchListWithID(int64_t workID) { return searchList("t_list", workID); }

std::shared_ptr<RZWorkList> RZSqliteTool::searchTrashWithID(int64_t workID) { return searchList("t_trash", workID); }

std::vector<std::shared_ptr<RZWorkList>> RZSqliteTool::cacheWorkLists() { return cacheLists("t_list"); }

std::vector<std::shared_ptr<RZWorkList>> RZSqliteTool::cacheTrashLists() { return cacheLists("t_trash"); }

bool RZSqliteTool::deleteLists() { return update(user(), "DELETE FROM t_list WHERE userId = ?;", { sqlInt(state().userID) }); }

bool RZSqliteTool::deleteListWithID(int64_t workID)
{
    return update(user(), "DELETE FROM t_list WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
}

bool RZSqliteTool::deleteTrashWithID(int64_t workID)
{
    return update(user(), "DELETE FROM t_trash WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
}

bool RZSqliteTool::deleteDataForLogout()
{
    // Clears only the two lists; works kept for editing, settings, messages and notices remain for
    // the next sign-in. It must run before the user ID is reset, because without a signed-in user
    // there is no database and the call fails.
    auto db = user();
    return transaction(db, [&] {
        return db->executeUpdate("DELETE FROM t_list WHERE userId = ?;", { sqlInt(state().userID) })
            && db->executeUpdate("DELETE FROM t_trash WHERE userId = ?;", { sqlInt(state().userID) });
    });
}

// --- Works kept for editing -----------------------------------------------------------------------

bool RZSqliteTool::savePublish(const RZPublishModel& work)
{
    auto db = user();
    if (!db)
        return noted(db, false);
    // Written straight to text into buffers kept between calls: a work is saved after every edit,
    // and big works must stay cheap. An edit changes an element or two, so the text of every
    // element whose values are as they were at the last save is taken from the element cache; the
    // few fields of each page are written anew.
    struct Texts {
        BNXText pages, dict;
        BNXTextCache<RZPublishMedias> elements;
        uint64_t generation = 0;
    };
    // Static so that the buffers and cached texts last between saves, and per thread so that two
    // threads never write into the same buffer.
    static thread_local Texts t;
    // The cache outlives a change of user, so it is checked at each save instead of being cleared
    // at sign-out.
    if (t.generation != state().generation) {
        t.elements.clear(); // nothing of another user's works is kept
        t.generation = state().generation;
    }
    t.pages.clear();
    t.dict.clear();
    // beginPass and endPass enclose one whole save, so the elements of every page must be appended
    // between them.
    t.elements.beginPass();
    t.pages.put('[');
    bool first = true;
    for (const auto& page : work.Pages) {
        if (!page)
            continue;
        // The flag, not the page's index, decides on the comma, because null pages are skipped:
        // pages A, null, B give "[A,B]", and a leading null page leaves no stray comma.
        if (!first)
            t.pages.put(',');
        first = false;
        // The page's fields come from its field table, except for Medias, whose text the callback
        // supplies from the element cache.
        RZPublishPageModel::fieldTable().writeJSONWith(*page, t.pages, DictScope::Device, "Medias",
            [&](BNXText& out) { t.elements.appendList(page->Medias, out, DictScope::Device); });
    }
    t.pages.put(']');
    t.elements.endPass();
    // Pages is left out because it has a column of its own; searchPublishWithID joins the two
    // again.
    RZPublishModel::fieldTable().writeJSON(work, t.dict, DictScope::Device, "Pages");
    // SQLTextRef only refers to the buffers, so they must not be touched until the statement has
    // run.
    return update(db,
        "INSERT INTO t_publish (userId, workid, pages, work, ismodel, name, thumbnail, access_token) VALUES (?, ?, ?, ?, ?, ?, ?, 'publish') "
        "ON CONFLICT(userId, workid) DO UPDATE SET pages = excluded.pages, work = excluded.work, ismodel = excluded.ismodel, "
        "name = excluded.name, thumbnail = excluded.thumbnail;",
        { sqlInt(state().userID), sqlInt(work.ID), SQLTextRef { t.pages.view() }, SQLTextRef { t.dict.view() }, sqlBool(work.IsModel), sqlText(work.Name),
            sqlText(work.Thumbnail) });
}

std::shared_ptr<RZPublishModel> RZSqliteTool::searchPublishWithID(int64_t workID)
{
    // Rebuilds the work from its two JSON columns and the plain columns beside them. Null with an
    // empty lastError() means the work is not stored.
    auto db = user();
    if (!db)
        return nullptr;
    auto rs = db->executeQuery("SELECT workid, pages, work, ismodel, name, thumbnail FROM t_publish WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
    if (!rs)
        return noted(db, false), nullptr;
    if (!rs->next())
        return noted(db, !rs->failed()), nullptr;
    // A row whose work or pages cannot be read gives no work rather than one with its theme, music
    // or pages lost: the editor's next save would make that loss permanent.
    auto work = parseObject(rs->stringForColumn("work"));
    auto pagesText = rs->stringForColumn("pages");
    auto pages = pagesText ? JSON::parse(*pagesText) : std::nullopt;
    if (!work || !pages || !pages->is_array()) {
        // The rows are closed before reporting, since the report writes a log record. When both
        // texts are bad, only "work" is named.
        rs->close();
        Unreadable unreadable("t_publish", !work ? "work" : "pages");
        unreadable.add(std::to_string(workID));
        unreadable.report();
        return nullptr;
    }
    Json dict = std::move(*work);
    dict["Pages"] = std::move(*pages);
    // The row's own ID replaces whatever the text says, so the model is saved back under the key
    // it was read from.
    dict["ID"] = rs->intForColumn("workid");
    // Name, Thumbnail and IsModel are filled from the columns only where the text lacks the key; a
    // key that is present wins, even when its value is null.
    if (!dict.contains("Name") && rs->stringForColumn("name"))
        dict["Name"] = *rs->stringForColumn("name");
    if (!dict.contains("Thumbnail") && rs->stringForColumn("thumbnail"))
        dict["Thumbnail"] = *rs->stringForColumn("thumbnail");
    if (!dict.contains("IsModel"))
        dict["IsModel"] = rs->boolForColumn("ismodel");
    rs->close();
    noted(db, true);
    return modelWithKeyValues<RZPublishModel>(dict, DictScope::Device);
}

bool RZSqliteTool::deletePublishWithID(int64_t workID)
{
    return update(user(), "DELETE FROM t_publish WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
}

bool RZSqliteTool::saveCreatedWork(const RZMainSettingModel& setting, const Json& draftEntry, const RZPublishModel& work)
{
    auto db = user();
    if (!db)
        return noted(db, false);
    // All three parts must name the same positive ID, or a new work would be stored with another
    // work's settings or draft entry. SQLite has no error for this, so the text is set by hand.
    if (setting.ID <= 0 || work.ID != setting.ID || JSON::integer(draftEntry, "ID") != setting.ID) {
        state().lastError = "the settings, draft entry and work of a created work name different works";
        state().lastErrorIsDamage = false;
        return false;
    }
    // Each of the three is a store call of its own; inside this transaction each becomes a part of
    // it, and any part failing undoes the others.
    return transaction(db, [&] { return saveMainSetting(setting) && saveTrashList(draftEntry) && savePublish(work); });
}

bool RZSqliteTool::saveWorkVerWith(int64_t workID, int64_t andworkVer)
{
    return update(user(), "INSERT INTO t_workver (userId, workid, workver) VALUES (?, ?, ?) ON CONFLICT(userId, workid) DO UPDATE SET workver = excluded.workver;",
        { sqlInt(state().userID), sqlInt(workID), sqlInt(andworkVer) });
}

int64_t RZSqliteTool::searchWorkVerWith(int64_t workID)
{
    // 0 when no version was ever saved for the work.
    return scalar(user(), "SELECT workver FROM t_workver WHERE userId = ? AND workid = ?;", { sqlInt(state().userID), sqlInt(workID) });
}

namespace {

// Gathers the picture files that media elements name, going down into nested MediaItems. The same
// path may be added more than once.
void collectLocalFiles(const Json& medias, std::vector<std::string>& out)
{
    if (!medias.is_array())
        return;
    for (const auto& m : medias) {
        // Only values starting with "/" are taken as files on the device; a web address starts
        // with its scheme and is passed over.
        for (const char* key : { "countImagePath", "originalImagePath", "contount" })
            if (auto p = JSON::string(m, key); p && !p->empty() && p->front() == '/')
                out.push_back(*p);
        if (const Json* items = JSON::array(m, "MediaItems"))
            collectLocalFiles(*items, out);
    }
}

void collectFromDatabase(const std::shared_ptr<SQLiteDatabase>& db, std::vector<std::string>& out)
{
    // No filter on userId, because the file holds one user's works. A database that could not be
    // opened adds nothing.
    auto rs = db ? db->executeQuery("SELECT pages, workid FROM t_publish;") : std::nullopt;
    if (!rs)
        return;
    // The files of a work whose pages cannot be read cannot be named: that is reported, so that
    // the loss of those pictures to the cache cleaner is seen rather than silent.
    Unreadable unreadable("t_publish", "pages");
    while (rs->next()) {
        auto text = rs->stringForColumn(0);
        auto pages = text ? JSON::parse(*text) : std::nullopt;
        if (!pages || !pages->is_array()) {
            unreadable.add(std::to_string(rs->intForColumn(1)));
            continue;
        }
        for (const auto& page : *pages)
            if (const Json* medias = JSON::array(page, "Medias"))
                collectLocalFiles(*medias, out);
    }
    rs->close();
    // Called only when there is something to report, as an empty report would clear an earlier
    // lastError().
    if (!unreadable.empty())
        unreadable.report();
}

} // namespace

std::vector<std::string> RZSqliteTool::localFilesOfStoredWorks()
{
    // Covers the works of every user with a file in the folder, not just the one signed in, so
    // pictures of a user who is signed out are listed too.
    std::vector<std::string> out;
    std::error_code ec;
    const std::string mine = state().userID > 0 ? "user_" + std::to_string(state().userID) + ".sqlite" : std::string();
    for (auto it = std::filesystem::directory_iterator(directoryPath(), ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // 12 is the length of "user_" plus ".sqlite"; a shorter name could match both ends with
        // overlapping characters. Names ending in "-wal" or in a ".corrupt-" suffix fail the last
        // test.
        if (name.rfind("user_", 0) != 0 || name.size() < 12 || name.compare(name.size() - 7, 7, ".sqlite") != 0)
            continue;
        // The signed-in user's file goes through user(), which uses the connection already open or
        // opens the shared one.
        if (name == mine) {
            collectFromDatabase(user(), out);
            continue;
        }
        // This connection is held only by the argument, so it is given up once the call returns.
        collectFromDatabase(SQLiteDatabase::open(it->path().string()), out);
    }
    return out;
}

// --- Messages -------------------------------------------------------------------------------------

bool RZSqliteTool::saveMessage(const Json& message)
{
    auto db = user();
    if (!db || !message.is_object())
        return noted(db, false);
    const bool changed = writeMessage(db, message);
    // The outcome is noted apart from the result: a repeat that was ignored returns false but is
    // no error.
    noted(db, !db->hadError());
    return changed;
}

int64_t RZSqliteTool::saveMessages(const Json& messages)
{
    auto db = user();
    if (!db || !messages.is_array())
        return 0;
    int64_t count = 0;
    const bool ok = transaction(db, [&] {
        // Counts only rows really written; repeats and entries that are not objects are passed
        // over.
        count = 0;
        for (const auto& m : messages) {
            if (!m.is_object())
                continue;
            if (writeMessage(db, m))
                ++count;
            else if (db->hadError())
                return false;
        }
        return true;
    });
    // After a failure the whole batch is undone, so nothing counts as stored.
    return ok ? count : 0;
}

int64_t RZSqliteTool::saveReceivedMessages(const Json& items)
{
    if (!items.is_array())
        return saveMessages(items);
    Json cleaned = Json::array();
    for (const auto& item : items) {
        if (!item.is_object())
            continue;
        Json m = item;
        // Removes the two fields that only the device decides. With them gone writeMessage uses
        // the derived key and ignores repeats; a selfId sent from outside could otherwise
        // overwrite a stored message, and "readed" could mark a new one as seen.
        m.erase("selfId");
        m.erase("readed");
        cleaned.push_back(std::move(m));
    }
    return saveMessages(cleaned);
}

int64_t RZSqliteTool::saveReadMessages(const std::vector<std::pair<std::string, std::string>>& rows)
{
    auto db = user();
    if (!db || rows.empty())
        return 0;
    const int64_t uid = state().userID;
    int64_t count = 0;
    const bool ok = transaction(db, [&] {
        count = 0;
        for (const auto& [selfId, text] : rows) {
            // Only existing rows are changed, so a message deleted in the meantime does not come
            // back. With three rows of which one is gone, the result is 2.
            if (!db->executeUpdate("UPDATE t_message SET message = ?, haveread = 1 WHERE userId = ? AND selfId = ?;",
                    { SQLTextRef { text }, sqlInt(uid), SQLTextRef { selfId } }))
                return false;
            count += db->changes() > 0 ? 1 : 0;
        }
        return true;
    });
    return ok ? count : 0;
}

std::vector<std::shared_ptr<RZNewMessage>> RZSqliteTool::cacheMessage()
{
    std::vector<std::shared_ptr<RZNewMessage>> out;
    auto db = user();
    if (!db)
        return out;
    // Newest first; for equal times the row stored later comes first.
    auto rs = db->executeQuery("SELECT selfId, message FROM t_message WHERE userId = ? ORDER BY createat DESC, rowid DESC;", { sqlInt(state().userID) });
    if (!rs)
        return noted(db, false), out;
    Unreadable unreadable("t_message", "message");
    while (rs->next()) {
        auto dict = parseObject(rs->stringForColumn(1));
        auto m = dict ? modelWithKeyValues<RZNewMessage>(*dict, DictScope::Device) : nullptr;
        if (!m) {
            unreadable.add(rs->stringForColumn(0).value_or("?"));
            continue;
        }
        // The column is the authority: messages stored under a derived key have no selfId in their
        // text, and the model needs it for deleteMessageWith and saveReadMessages.
        m->selfId = rs->stringForColumn(0);
        out.push_back(std::move(m));
    }
    const bool failed = readFailed(db, *rs);
    rs->close();
    if (!failed)
        unreadable.report();
    return out;
}

bool RZSqliteTool::deleteMessageWith(const std::string& selfId)
{
    return update(user(), "DELETE FROM t_message WHERE userId = ? AND selfId = ?;", { sqlInt(state().userID), sqlText(selfId) });
}

bool RZSqliteTool::haveNotReadMeeeage()
{
    // NULL, 0 and empty text all count as unread. EXISTS stops at the first match. Without a
    // signed-in user the answer is false.
    return scalar(user(), "SELECT EXISTS (SELECT 1 FROM t_message WHERE userId = ? AND (haveread IS NULL OR haveread = 0 OR haveread = ''));", { sqlInt(state().userID) }) != 0;
}

// --- System notices -------------------------------------------------------------------------------

bool RZSqliteTool::saveSystemNotification(const Json& notice)
{
    auto db = user();
    auto id = notice.is_object() ? integerKey(notice, "ID") : std::nullopt;
    if (!db || !id)
        return noted(db, false);
    // creatat is the local time at which the notice was first stored. A repeat replaces the text
    // but keeps that time, so the notice does not jump to the top of the list.
    return update(db,
        "INSERT INTO t_notifications (userId, onlyid, creatat, notification, issystemmessage, access_token) VALUES (?, ?, ?, ?, 1, 'systemNotifo') "
        "ON CONFLICT(userId, onlyid) DO UPDATE SET notification = excluded.notification;",
        { sqlInt(state().userID), sqlInt(*id), sqlText(NSDateQX::localTimestampText()), sqlText(JSON::write(notice)) });
}

std::vector<Json> RZSqliteTool::cacheSystemNotification()
{
    std::vector<Json> out;
    auto db = user();
    if (!db)
        return out;
    // Notices stored within the same time text are ordered by ID, highest first.
    auto rs = db->executeQuery("SELECT creatat, notification, onlyid FROM t_notifications WHERE userId = ? AND issystemmessage = 1 ORDER BY creatat DESC, onlyid DESC;",
        { sqlInt(state().userID) });
    if (!rs)
        return noted(db, false), out;
    Unreadable unreadable("t_notifications", "notification");
    while (rs->next()) {
        auto dict = parseObject(rs->stringForColumn(1));
        if (!dict) {
            unreadable.add(std::to_string(rs->intForColumn(2)));
            continue;
        }
        (*dict)["creatat"] = rs->stringForColumn(0).value_or("");
        out.push_back(std::move(*dict));
    }
    const bool failed = readFailed(db, *rs);
    rs->close();
    if (!failed)
        unreadable.report();
    return out;
}

int64_t RZSqliteTool::maxSystemNotificationID()
{
    // MAX over no rows is NULL, which COALESCE turns into 0, so a first fetch can start from
    // there.
    return scalar(user(), "SELECT COALESCE(MAX(onlyid), 0) FROM t_notifications WHERE userId = ? AND issystemmessage = 1;", { sqlInt(state().userID) });
}
