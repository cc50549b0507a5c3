/*
 * Exercises the SQLite wrapper on a real file: binding and reading values, error reporting, nested
 * transactions, and telling a damaged file from a refused statement. The fixture opens a new
 * database with one table t for each test and shares it through db, while path lets a test close
 * the file and open it again. Statements report failure by returning false or null, and the
 * details are then read from db, where the next success clears them. Row results are stepped with
 * next(), and failed() tells an error from the plain end of the rows.
 */
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>

#include <fstream>

class SQLiteDatabaseTest : public FolioTest {
protected:
    // A fatal failure here makes the test framework skip the test body, so tests may use db
    // without checking it.
    void SetUp() override
    {
        FolioTest::SetUp();
        path = (tempDir / "test.sqlite").string();
        db = SQLiteDatabase::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeStatements("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score REAL, data BLOB);"));
    }
    // Gives -1 when the query fails, so a broken database can't be mistaken for an empty table.
    int64_t count()
    {
        auto rs = db->executeQuery("SELECT COUNT(*) FROM t;");
        return rs && rs->next() ? rs->intForColumn(0) : -1;
    }
    std::string path;
    std::shared_ptr<SQLiteDatabase> db;
};

TEST_F(SQLiteDatabaseTest, BoundValuesRoundTripByNameAndIndex)
{
    // The values are chosen to break careless binding: the largest 64-bit integer is lost by a
    // detour through double, the quotes would end a literal pasted into the SQL, and the blob has
    // a zero byte inside, which is why its length of 3 is given.
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name, score, data) VALUES (?, ?, ?, ?);",
        { sqlInt(INT64_MAX), sqlText("名字 'quoted'; DROP TABLE t;--"), sqlDouble(0.5), SQLBlob { std::string("a\0b", 3) } }));
    // An INTEGER PRIMARY KEY is SQLite's row id itself, so the id bound above comes back here.
    EXPECT_EQ(db->lastInsertRowId(), INT64_MAX);
    auto rs = db->executeQuery("SELECT * FROM t WHERE name = ?;", { sqlText("名字 'quoted'; DROP TABLE t;--") });
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->intForColumn("id"), INT64_MAX);
    EXPECT_EQ(rs->intForColumn("ID"), INT64_MAX); // names compare without case, as SQLite's do
    // Column indexes count from 0, so 1 is name.
    EXPECT_EQ(rs->stringForColumn(1), "名字 'quoted'; DROP TABLE t;--");
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("score"), 0.5);
    EXPECT_EQ(rs->blobForColumn(3), std::string("a\0b", 3));
    EXPECT_EQ(rs->columnName(2), "score");
    // Both checks are needed: next() is false at the end of the rows and on an error alike.
    EXPECT_FALSE(rs->next());
    EXPECT_FALSE(rs->failed());
}

TEST_F(SQLiteDatabaseTest, NullAndMissingColumnsReadAsDefaults)
{
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name, score) VALUES (1, 'a', NULL);"));
    auto rs = db->executeQuery("SELECT * FROM t;");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_TRUE(rs->columnIsNull("score"));
    // A NULL number reads as 0, so only columnIsNull() or an empty string result can tell it from
    // a stored 0.
    EXPECT_EQ(rs->doubleForColumn("score"), 0);
    EXPECT_EQ(rs->stringForColumn("score"), std::nullopt);
    // An unknown name and an index past the last column read like NULL; neither throws.
    EXPECT_EQ(rs->intForColumn("nosuchcolumn"), 0);
    EXPECT_EQ(rs->stringForColumn(99), std::nullopt);
}

TEST_F(SQLiteDatabaseTest, FailuresAreReportedNotThrown)
{
    EXPECT_FALSE(db->executeUpdate("INSERT INTO nosuchtable VALUES (1);"));
    EXPECT_TRUE(db->hadError());
    // The message names the missing table, so it comes from this statement and not an earlier one.
    EXPECT_NE(db->lastErrorMessage().find("nosuchtable"), std::string::npos);
    // SQLite itself treats an unbound placeholder as NULL; the wrapper must refuse the call.
    EXPECT_FALSE(db->executeUpdate("INSERT INTO t (id, name) VALUES (?, ?);", { sqlInt(1) })); // too few values
    EXPECT_FALSE(db->executeUpdate("INSERT INTO t (id, name) VALUES (?, NULL);", { sqlInt(1) })); // NOT NULL
    EXPECT_FALSE(db->executeQuery("SELEC 1;"));
    // None of the refused statements may leave a row behind.
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a');"));
    EXPECT_FALSE(db->hadError()); // a success clears the last error
    // After closing, calls on the same object must fail quietly. inTransaction() returns false
    // even though its body would say true.
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(db->executeUpdate("INSERT INTO t (id, name) VALUES (2, 'b');"));
    EXPECT_FALSE(db->executeQuery("SELECT 1;"));
    EXPECT_FALSE(db->inTransaction([] { return true; }));
}

TEST_F(SQLiteDatabaseTest, TransactionKeepsAllOrNothing)
{
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'old');"));
    // A failing statement in the middle undoes the ones before it, even when the body says yes.
    EXPECT_FALSE(db->inTransaction([&] {
        EXPECT_TRUE(db->executeUpdate("UPDATE t SET name = 'new' WHERE id = 1;"));
        EXPECT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (2, 'b');"));
        // SQLite undoes just this statement and leaves the transaction open with the two changes
        // before it. inTransaction() therefore has to remember the failure and roll everything
        // back.
        EXPECT_FALSE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'duplicate');"));
        return true;
    }));
    EXPECT_EQ(count(), 1);
    auto rs = db->executeQuery("SELECT name FROM t WHERE id = 1;");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn(0), "old");
    // Ends the read before the next transaction starts.
    rs->close();
    // A body that answers false rolls back too.
    EXPECT_FALSE(db->inTransaction([&] { return db->executeUpdate("INSERT INTO t (id, name) VALUES (3, 'c');") && false; }));
    EXPECT_EQ(count(), 1);
    // Id 3 can be inserted now only because the rollback above removed it. Rows 1 and 3 then make
    // the count of 2.
    EXPECT_TRUE(db->inTransaction([&] { return db->executeUpdate("INSERT INTO t (id, name) VALUES (3, 'c');"); }));
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(db->isInTransaction());
}

TEST_F(SQLiteDatabaseTest, FailedInnerTransactionFailsTheOuterOne)
{
    EXPECT_FALSE(db->inTransaction([&] {
        EXPECT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a');"));
        // The duplicate id fails the inner call. The outer body ignores that and returns true, yet
        // its own insert must go as well, which leaves 0 rows.
        const bool inner = db->inTransaction([&] { return db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'again');"); });
        EXPECT_FALSE(inner);
        return true;
    }));
    EXPECT_EQ(count(), 0);
    // The good case: both levels succeed and both rows stay. The && skips the inner transaction if
    // the first insert fails.
    EXPECT_TRUE(db->inTransaction([&] {
        return db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a');")
            && db->inTransaction([&] { return db->executeUpdate("INSERT INTO t (id, name) VALUES (2, 'b');"); });
    }));
    EXPECT_EQ(count(), 2);
}

TEST_F(SQLiteDatabaseTest, SameStatementCanBeReadTwiceAtOnce)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (?, ?);", { sqlInt(i), sqlText("n" + std::to_string(i)) }));
    auto outer = db->executeQuery("SELECT id FROM t ORDER BY id;");
    ASSERT_TRUE(outer);
    int pairs = 0;
    while (outer->next()) {
        // The same SQL text while the outer result is still half read. If both shared one prepared
        // statement, the inner loop would move the outer one's position; kept apart they give 3 x
        // 3 = 9 pairs.
        auto inner = db->executeQuery("SELECT id FROM t ORDER BY id;");
        ASSERT_TRUE(inner);
        while (inner->next())
            ++pairs;
    }
    EXPECT_EQ(pairs, 9);
}

TEST_F(SQLiteDatabaseTest, ForeignFileIsRefused)
{
    const std::string junk = (tempDir / "junk.sqlite").string();
    // The stream is a temporary, so the text is on disk and the file closed when this statement
    // ends.
    std::ofstream(junk) << "this is not a database file, just some text long enough to have a header";
    std::string error;
    // SQLite can open a file without reading it, so open() has to look at the content to refuse
    // this one.
    EXPECT_FALSE(SQLiteDatabase::open(junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SQLiteDatabase::open((tempDir / "no/such/folder/x.sqlite").string()));
}

TEST_F(SQLiteDatabaseTest, ReopenSeesCommittedRows)
{
    // Outside a transaction each statement commits by itself, so nothing more is needed before
    // closing.
    ASSERT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'kept');"));
    db->close();
    db = SQLiteDatabase::open(path);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->checkIntegrity());
    EXPECT_EQ(count(), 1);
}

TEST_F(SQLiteDatabaseTest, DamageIsToldApartFromARefusedStatement)
{
    EXPECT_TRUE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a');"));
    EXPECT_FALSE(db->executeUpdate("INSERT INTO t (id, name) VALUES (1, 'again');"));
    EXPECT_TRUE(db->hadError());
    // A duplicate key or a missing table is an error of the statement, and must not lead a caller
    // to give up the file.
    EXPECT_FALSE(db->lastErrorIsDamage()) << "a refused row says nothing about the file";
    EXPECT_FALSE(db->executeUpdate("INSERT INTO nowhere VALUES (1);"));
    EXPECT_FALSE(db->lastErrorIsDamage());

    // Rows over many pages, then one of their pages overwritten on disk.
    ASSERT_TRUE(db->inTransaction([&] {
        // 198 rows of 500 characters are about 99,000 bytes, far more than the few pages in front
        // of the one overwritten below.
        for (int i = 2; i < 200; ++i)
            if (!db->executeUpdate("INSERT INTO t (id, name) VALUES (?, ?);", { sqlInt(i), sqlText(std::string(500, 'x')) }))
                return false;
        return true;
    }));
    // Closed before the file is changed, so the rows are all written and the next read comes from
    // disk and not from cached pages.
    db->close();
    {
        // Opened for both reading and writing, as output alone would empty the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        // Skips three pages of 4096 bytes. The file header and the schema at the start stay whole,
        // so opening below still succeeds.
        f.seekp(4096 * 3);
        const std::string junk(4096, '\xa5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    db = SQLiteDatabase::open(path);
    ASSERT_TRUE(db);
    auto rs = db->executeQuery("SELECT id, name FROM t ORDER BY id;");
    ASSERT_TRUE(rs);
    // Steps until next() returns false. The query itself succeeds, and the damage shows only when
    // reading reaches the overwritten page.
    while (rs->next()) {
    }
    EXPECT_TRUE(rs->failed());
    EXPECT_TRUE(db->lastErrorIsDamage()) << db->lastErrorMessage();
}
