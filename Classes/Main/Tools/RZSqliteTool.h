#pragma once
// The local store: the catalogue database (layouts, themes, music, client log records) and the
// signed-in user's database (work settings, work lists, works kept for editing, editor versions,
// messages and notices). Class-level, synchronous, main thread.
//
// Every call that writes more than one row runs in one transaction, and a failed statement changes
// nothing. Values reach SQL only as bound parameters. A stored JSON text that cannot be read
// (truncated, not UTF-8, not the dictionary or list it should be) is never read as an empty one:
// a single read gives no model, a list read leaves that row out, and either way lastError() says
// which row and a client log record is written. Nothing about it is fatal. A database file that is not a database any more is moved aside
// (kept next to it as "<name>.corrupt-<time>") and a fresh one is started.
//
// Per-user calls work on the database of the user set with setSignedInUserID(); one file per user,
// and every row also carries its userId. With nobody signed in they read nothing and write nothing.
#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Json.h>
#include <Main/Model/RZTopic.h>
#include <Main/Model/RZWorkList.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Message/Model/RZNewMessage.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SQLiteDatabase;

// One client log record: a failed service call, a failed upload or a failed push registration.
// The store never keeps an "Authorization" or cookie header, whatever the caller passes.
struct RZLogRecord {
    int64_t logId = 0;                          // assigned by the store
    std::string CreateAt;                       // local "yyyy-MM-dd HH:mm:ss"; the store fills it when empty
    std::string Method;                         // "GET", "POST", "UPLOAD", "PUSH"
    std::string Level;                          // "Info", "Error"
    std::string Code;                           // "500", the answer's code, "200" for a caught exception
    std::optional<std::string> URL;             // as sent
    std::optional<std::string> Respones;        // the answer as JSON text
    std::optional<std::string> Error;           // the exception's name
    Json Headers = Json::object();              // request headers, without secrets
    std::optional<int64_t> ErrorCode;           // the transport error's code
    std::optional<std::string> ErrorDescription;
    int64_t UserId = 0;
    std::optional<std::string> Device;          // model identifier
    std::optional<std::string> SystemVersion;
    std::optional<std::string> AppVersion;
    std::optional<std::string> NetType;         // "WIFI", "4G", ...
    std::optional<std::string> Carrier;
    std::optional<std::string> PublicAddress;

    // The record as the log upload sends it (keys as the field names above, without logId).
    Json toJson() const;
};

class RZSqliteTool {
public:
    // --- Databases -------------------------------------------------------------------------------
    // The folder of the database files (default: Library/Databases in the sandbox, never Caches).
    // Changing it closes the open databases.
    static void setDatabaseDirectory(const std::string& directory);
    static std::string databaseDirectory();
    // The signed-in user whose database the per-user calls use; a change (sign-in, sign-out, another
    // account) closes the previous user's database and opens this one. 0: nobody signed in.
    static void setSignedInUserID(int64_t userID);
    static int64_t signedInUserID();
    // Closes both databases (they reopen on the next call).
    static void closeDatabases();
    // Why the last store call failed: a failed statement, or a stored JSON text that could not be
    // read ("" after a call that succeeded, reads included).
    static std::string lastError();
    // The last failure came from a damaged database file (not from a refused row or a bad value).
    [[nodiscard]] static bool lastErrorIsDamage();
    // The open connections (tests and diagnostics); nullptr when they cannot be opened.
    static std::shared_ptr<SQLiteDatabase> catalogueDatabase();
    static std::shared_ptr<SQLiteDatabase> userDatabase();

    // --- Layouts (catalogue) ---------------------------------------------------------------------
    // A newly decoded layout stored under that layout ID, or nullptr.
    static std::shared_ptr<RZModelLayout> searchLayoutWithGuid(int64_t layoutID);
    // Every stored layout by ascending sort value (then ID); empty when none.
    static std::vector<std::shared_ptr<RZModelLayout>> cacheLayouts();
    static std::vector<std::shared_ptr<RZModelLayout>> cacheLayoutsWith(const std::string& category);
    // The layouts that allow switching ("AllowSwitch" 1).
    static std::vector<std::shared_ptr<RZModelLayout>> cacheLayoutsAllowSwitch();
    // Stores one layout dictionary under its "ID", replacing a stored layout of that ID.
    // False (nothing changed) when it is not a dictionary with an ID.
    [[nodiscard]] static bool saveLayouts(const Json& layout);
    // Stores every layout of a catalogue answer in one transaction, each replacing the stored layout
    // of its ID; layouts not in the answer stay. False and nothing changed when `layouts` is not a
    // list or any entry lacks an ID.
    [[nodiscard]] static bool saveLayoutsList(const Json& layouts);

    // --- Themes (catalogue) ----------------------------------------------------------------------
    static std::shared_ptr<RZTopic> searchTopicWithID(int64_t serialNumber);
    // Every theme by ascending serial number; empty when none.
    static std::vector<std::shared_ptr<RZTopic>> cacheTopics();
    // Replaces the whole theme catalogue with the themes of `themes` in one transaction. False and
    // the stored themes kept when `themes` is not a list holding at least one theme dictionary.
    [[nodiscard]] static bool saveTopics(const Json& themes);

    // --- Music (catalogue) -----------------------------------------------------------------------
    // Service entries ("网络") are keyed by Id, every other entry by its customBgm.
    [[nodiscard]] static bool saveBGMlist(const RZBgmModel& bgm);
    // Stores every entry as saveBGMlist does, all in one transaction: any failure stores none.
    [[nodiscard]] static bool saveBGMlists(const std::vector<RZBgmModel>& entries);
    // Every entry in table order.
    static std::vector<std::shared_ptr<RZBgmModel>> cacheBgmList();
    // The entries of one group; "我的音乐" reads the group "自定义".
    static std::vector<std::shared_ptr<RZBgmModel>> searchBgmWith(const std::string& group);
    static std::shared_ptr<RZBgmModel> searchBgmWithID(int64_t bgmID);
    static std::shared_ptr<RZBgmModel> searchBgmWithCustomBgm(const std::string& customBgm);
    static int64_t bgmCount();
    // The music sync: replaces the service's entries ("网络") with `entries` (each given customBgm
    // "网络") in one transaction; built-in and the user's own entries stay.
    [[nodiscard]] static bool saveServiceBgmList(const std::vector<RZBgmModel>& entries);

    // --- Client log records (catalogue) ----------------------------------------------------------
    // Appends a record (its secret headers dropped). Keeps at most maxLogRecords, dropping the oldest.
    [[nodiscard]] static bool saveLogRecord(const RZLogRecord& record);
    static int64_t logRecordCount();
    // The oldest records first, at most `limit`.
    static std::vector<RZLogRecord> cacheLogRecords(int64_t limit = 500);
    // After a successful upload: deletes the records up to and including that logId.
    [[nodiscard]] static bool deleteLogRecordsUpTo(int64_t logId);
    static constexpr int64_t maxLogRecords = 2000;

    // --- Work settings (per user) ----------------------------------------------------------------
    // The stored settings, nullptr when none. Null text columns read as "" / "#FFFFFF" / "push".
    static std::shared_ptr<RZMainSettingModel> searchMainsettingWithID(int64_t workID);
    // Updates or inserts the work's settings; a nil customBgm is stored as "". A record without a
    // work (ID <= 0) is not stored (false).
    [[nodiscard]] static bool saveMainSetting(const RZMainSettingModel& setting);
    [[nodiscard]] static bool deleteMainsettingWithID(int64_t workID);

    // --- Work lists (per user): published works (t_list) and drafts (t_trash) --------------------
    // Replaces the entry with the dictionary's "ID" or adds it. False for a non-dictionary or one
    // without an ID.
    [[nodiscard]] static bool saveWorkList(const Json& entry);
    [[nodiscard]] static bool saveTrashList(const Json& entry);
    // A list refresh: the whole table replaced by `entries` in one transaction (nothing changed when
    // `entries` is not a list).
    [[nodiscard]] static bool replaceWorkLists(const Json& entries);
    [[nodiscard]] static bool replaceTrashLists(const Json& entries);
    static std::shared_ptr<RZWorkList> searchListWithID(int64_t workID);
    static std::shared_ptr<RZWorkList> searchTrashWithID(int64_t workID);
    // Highest work ID first.
    static std::vector<std::shared_ptr<RZWorkList>> cacheWorkLists();
    static std::vector<std::shared_ptr<RZWorkList>> cacheTrashLists();
    [[nodiscard]] static bool deleteLists();
    [[nodiscard]] static bool deleteListWithID(int64_t workID);
    [[nodiscard]] static bool deleteTrashWithID(int64_t workID);
    // Empties both lists (sign-out and sign-in expiry).
    [[nodiscard]] static bool deleteDataForLogout();

    // --- Works kept for editing and editor versions (per user) ----------------------------------
    // Writes the whole work with its pages and elements (local file paths included), replacing the
    // stored copy. needPublish is not stored.
    [[nodiscard]] static bool savePublish(const RZPublishModel& work);
    static std::shared_ptr<RZPublishModel> searchPublishWithID(int64_t workID);
    [[nodiscard]] static bool deletePublishWithID(int64_t workID);
    // A work made by the service at quick create: its settings, its draft-list entry and the work
    // itself, in one transaction. False and nothing stored when any of the three cannot be written.
    [[nodiscard]] static bool saveCreatedWork(const RZMainSettingModel& setting, const Json& draftEntry, const RZPublishModel& work);
    [[nodiscard]] static bool saveWorkVerWith(int64_t workID, int64_t andworkVer);
    // 0 when none is stored.
    static int64_t searchWorkVerWith(int64_t workID);
    // The local picture files (framed, original and picked) that the stored works of every user on
    // this device still refer to: the cache cleaner keeps them.
    static std::vector<std::string> localFilesOfStoredWorks();

    // --- Interaction messages (per user) ---------------------------------------------------------
    // Stores one message dictionary. Keyed by its "selfId"; without one, by a digest of who did what
    // on which work when, so the same message arriving twice (push and fetch) is kept once. A known
    // key with "selfId" gets its message and read mark replaced. True when a row was added or
    // changed; false for nil, non-dictionaries and repeats.
    [[nodiscard]] static bool saveMessage(const Json& message);
    // Each item of a list in one transaction; the number of rows added or changed.
    static int64_t saveMessages(const Json& messages);
    // Messages as they arrive from outside (a service answer or a push payload): each item's "selfId"
    // and "readed" are dropped first, so what arrives can neither pick a stored row nor mark itself
    // read; then as saveMessages, in one transaction. The number of rows added.
    static int64_t saveReceivedMessages(const Json& items);
    // Read marks of listed messages: each (selfId, JSON text of the read message) replaces that
    // row's message and marks it read, all in one transaction; a row no longer stored stays gone.
    // The number of rows changed; 0 and nothing changed when a write fails.
    static int64_t saveReadMessages(const std::vector<std::pair<std::string, std::string>>& rows);
    // Newest first by the action's time text; each with selfId from its row.
    static std::vector<std::shared_ptr<RZNewMessage>> cacheMessage();
    [[nodiscard]] static bool deleteMessageWith(const std::string& selfId);
    [[nodiscard]] static bool haveNotReadMeeeage();

    // --- System notices (per user) ---------------------------------------------------------------
    // Keyed by the notice's integer "ID"; a new notice gets the current local time.
    [[nodiscard]] static bool saveSystemNotification(const Json& notice);
    // Newest first; each dictionary with "creatat" from its row.
    static std::vector<Json> cacheSystemNotification();
    // The largest stored notice ID (compared as integers), 0 when none: the "lastId" cursor.
    static int64_t maxSystemNotificationID();
};
