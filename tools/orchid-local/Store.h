#pragma once
// The stand-in's store: one SQLite database ("orchid.db") in the stand-in's data folder, a table per
// kind of thing it keeps (each row a key and the record's JSON text), and the uploaded pictures as
// files in "objects/" beside it, named by the digest of their bytes. Every change is written in one
// transaction, so a stand-in stopped at any moment starts again from its last committed state.
#include <Database/SQLiteDatabase.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orchid {

class Store {
public:
    enum class Table {
        Users, Tokens, Works, Medias, Follows, Comments, Likes, Messages, Notices, Logs, Feedback, Uploads, Settings
    };
    static const std::vector<Table>& tables();
    static const char* name(Table table);

    // Opens (creating when missing) the store in `folder`; false with the reason in `error`.
    bool open(const std::string& folder, std::string* error);
    void close();
    bool isOpen() const { return m_db && m_db->isOpen(); }
    // True when the store held no row when it was opened.
    bool wasEmpty() const { return m_wasEmpty; }

    // Every row of `table` in the order written first.
    std::optional<std::vector<std::pair<std::string, std::string>>> rows(Table table);

    struct Change {
        Table table;
        std::string key;
        std::optional<std::string> value; // nullopt: the row goes
    };
    // Writes every change or none of them.
    bool write(const std::vector<Change>& changes);

    // Objects: files named by the digest of their bytes, written whole before any row names them.
    std::optional<std::string> putObject(const std::string& bytes);
    std::optional<std::string> object(const std::string& name) const;

    const std::string& lastError() const { return m_error; }
    // For tests of an interrupted write: the database connection, to close it under a write.
    SQLiteDatabase* database() { return m_db.get(); }

private:
    std::shared_ptr<SQLiteDatabase> m_db;
    std::string m_folder;
    bool m_wasEmpty = true;
    std::string m_error;
};

} // namespace orchid
