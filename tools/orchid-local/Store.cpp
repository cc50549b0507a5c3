/*
 * Keeps records as key and text rows in SQLite, and larger byte strings as files named by their
 * MD5 digest. A successful open() comes first: it sets the folder and the connection that the
 * other methods work with. Callers load a table with rows(), send batches of changes through
 * write(), and call putObject() before writing the row that holds the returned name. Failures of
 * open(), rows(), write() and putObject() show in the return value; except for rows() on a closed
 * store, they also leave their reason in m_error.
 */
#include "Store.h"

#include <Foundation/Digest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace orchid {

namespace fs = std::filesystem;

// open() walks this list to create the tables and to look for rows, so a new Table value must be
// added here as well as in name().
const std::vector<Store::Table>& Store::tables()
{
    static const std::vector<Table> all { Table::Users, Table::Tokens, Table::Works, Table::Medias, Table::Follows, Table::Comments,
        Table::Likes, Table::Messages, Table::Notices, Table::Logs, Table::Feedback, Table::Uploads, Table::Settings };
    return all;
}

// The names go into SQL text unquoted, so they must stay plain identifiers. Renaming one would
// leave the existing rows behind in the old table.
const char* Store::name(Table table)
{
    switch (table) {
    case Table::Users: return "users";
    case Table::Tokens: return "tokens";
    case Table::Works: return "works";
    case Table::Medias: return "medias";
    case Table::Follows: return "follows";
    case Table::Comments: return "comments";
    case Table::Likes: return "likes";
    case Table::Messages: return "messages";
    case Table::Notices: return "notices";
    case Table::Logs: return "logs";
    case Table::Feedback: return "feedback";
    case Table::Uploads: return "uploads";
    case Table::Settings: return "settings";
    }
    return "settings";
}

bool Store::open(const std::string& folder, std::string* error)
{
    // Dropping the connection here makes isOpen() false after a failure at any step.
    auto fail = [&](const std::string& why) {
        m_error = why;
        if (error)
            *error = why;
        m_db.reset();
        return false;
    };
    std::error_code ec;
    // Creates the data folder along the way; folders that already exist are no error.
    fs::create_directories(fs::path(folder) / "objects", ec);
    if (ec)
        return fail("cannot make the data folder " + folder + ": " + ec.message());
    m_folder = folder;
    std::string why;
    m_db = SQLiteDatabase::open((fs::path(folder) / "orchid.db").string(), &why);
    if (!m_db)
        return fail("cannot open the store in " + folder + ": " + why);
    // A stand-in that is killed keeps every committed transaction without a sync per commit (the
    // write-ahead log survives the process); only a machine that loses power may lose the last ones.
    if (!m_db->executeStatements("PRAGMA synchronous=NORMAL;"))
        return fail("cannot set up the store: " + m_db->lastErrorMessage());
    // Runs before the schema, so no table is created in a damaged file.
    if (!m_db->checkIntegrity())
        return fail("the store in " + folder + " is damaged or not a store");
    std::string schema;
    // IF NOT EXISTS lets the same statements set up a new store and add a missing table to an
    // older one.
    for (Table t : tables())
        schema += std::string("CREATE TABLE IF NOT EXISTS ") + name(t) + " (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
    if (!m_db->executeStatements(schema))
        return fail("cannot set up the store: " + m_db->lastErrorMessage());
    // One row in any table turns this false. It describes the moment of opening, and later writes
    // do not change it.
    m_wasEmpty = true;
    for (Table t : tables()) {
        auto q = m_db->executeQuery(std::string("SELECT 1 FROM ") + name(t) + " LIMIT 1");
        if (!q)
            return fail("cannot read the store: " + m_db->lastErrorMessage());
        if (q->next())
            m_wasEmpty = false;
    }
    return true;
}

// A second call finds no connection and does nothing.
void Store::close()
{
    if (m_db)
        m_db->close();
    m_db.reset();
}

// nullopt means the read failed; an empty table gives an empty list.
std::optional<std::vector<std::pair<std::string, std::string>>> Store::rows(Table table)
{
    if (!isOpen())
        return std::nullopt;
    // An update keeps its rowid, so this is the order of first writes. A row deleted and written
    // again moves to the end.
    auto q = m_db->executeQuery(std::string("SELECT key, value FROM ") + name(table) + " ORDER BY rowid");
    if (!q) {
        m_error = m_db->lastErrorMessage();
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> out;
    while (q->next())
        out.emplace_back(q->stringForColumn(0).value_or(""), q->stringForColumn(1).value_or(""));
    // next() also returns false on an error, so without this check a list cut short would pass for
    // the whole table.
    if (q->failed()) {
        m_error = m_db->lastErrorMessage();
        return std::nullopt;
    }
    return out;
}

bool Store::write(const std::vector<Change>& changes)
{
    // An empty batch succeeds even when the store is closed.
    if (changes.empty())
        return true;
    if (!isOpen()) {
        m_error = "the store is closed";
        return false;
    }
    bool ok = m_db->inTransaction([&] {
        // Changes apply in the order given, so the last one for a key wins. The first failure
        // returns false, which gives up the whole batch.
        for (const auto& c : changes) {
            std::string table = name(c.table);
            // An existing row keeps its place (its rowid) so the order of first writes is kept.
            bool done = c.value
                ? m_db->executeUpdate("INSERT INTO " + table + " (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                    { sqlText(c.key), sqlText(*c.value) })
                : m_db->executeUpdate("DELETE FROM " + table + " WHERE key = ?", { sqlText(c.key) });
            if (!done)
                return false;
        }
        return true;
    });
    if (!ok)
        m_error = m_db && m_db->isOpen() ? m_db->lastErrorMessage() : "the store was closed during the write";
    return ok;
}

// Equal bytes get the same name, so storing a picture twice keeps one file.
std::optional<std::string> Store::putObject(const std::string& bytes)
{
    const std::string objectName = Digest::md5Hex(bytes);
    fs::path target = fs::path(m_folder) / "objects" / objectName;
    std::error_code ec;
    // The size is compared too, so a file of the wrong length is written again and not taken as
    // stored.
    if (fs::exists(target, ec) && fs::file_size(target, ec) == bytes.size())
        return objectName;
    // Written beside and renamed into place: a reader never sees half an object.
    fs::path partial = target;
    // The process id keeps two processes from writing the same partial file, and staying in the
    // same folder keeps the rename within one file system.
    partial += ".partial-" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Also catches a failed open or write, since either leaves the stream in an error state.
        // The block closes the file before the rename.
        if (!out.flush()) {
            m_error = "cannot write " + partial.string();
            fs::remove(partial, ec);
            return std::nullopt;
        }
    }
    fs::rename(partial, target, ec);
    if (ec) {
        // The message is built first because the remove below overwrites ec.
        m_error = "cannot store " + target.string() + ": " + ec.message();
        fs::remove(partial, ec);
        return std::nullopt;
    }
    return objectName;
}

// Gives nullopt for a malformed name as well as for a missing file: ../orchid.db has 12
// characters, not 32, and is turned away before a path is built.
std::optional<std::string> Store::object(const std::string& objectName) const
{
    // Names are digests the store made; anything else never reaches the file system.
    if (objectName.size() != 32 || objectName.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    std::ifstream in(fs::path(m_folder) / "objects" / objectName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace orchid
