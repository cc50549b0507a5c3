#pragma once
// The signed-in user's record. One copy lives for the whole process (shareUserinfoModel, observed
// by the tab bar and the profile page through haveNewMessage); the record is also archived to
// Documents/"folio_user.data", and takeUserToken reads a fresh copy from that file: a missing file,
// or a record without a token, means nobody is signed in.
#include <Foundation/NSKeyedArchiver.h>
#include <Foundation/Observable.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RZUserInfoModel {
    int64_t ID = 0;                           // the user's ID; 0 when nobody is signed in (key "Id", then "ID")
    std::optional<std::string> usr_token;     // the service token every signed request carries
    std::optional<std::string> access_token;  // the social access token
    std::optional<std::string> nickname;
    std::optional<std::string> headimgurl;    // avatar address
    std::optional<std::string> Introduction;
    int64_t sex = 0;                          // 1 male, 2 female, 0 not given
    int64_t AllWorks = 0;                     // published works
    int64_t RecycleWorks = 0;                 // drafts
    Observable<bool> haveNewMessage { false }; // new interaction messages arrived
    std::vector<std::vector<NSArchivePoint>> lines; // shape outlines (only in the resource "lines.data")

    // True when the record carries a non-empty token.
    bool isSignedIn() const { return usr_token && !usr_token->empty(); }

    // A fresh copy read from the sign-in file, or nullptr when there is none (or it cannot be read:
    // the file is then left as it is).
    static std::shared_ptr<RZUserInfoModel> takeUserToken();
    // The one process-wide record (read from the file on first use).
    static std::shared_ptr<RZUserInfoModel> shareUserinfoModel();
    // Copies every field of `model` into the process-wide record (observers see the change) and
    // archives that record to the sign-in file.
    static void archiveUserModel(const std::shared_ptr<RZUserInfoModel>& model);
    // A sign-in: a new record from the profile dictionary ("nickname", "Id", "headimgurl", ...) with
    // the server token and the social access token; it replaces the file and the process-wide record
    // (nothing of an earlier user survives) and stamps the user default "oldLoginDate" with now.
    static void archiveUserIfo(const std::string& usr_token, const Json& addUserIfo, const std::optional<std::string>& andAccess_token);
    // The signed-in user's own summary (the "/api/User/Summary" answer: data.User's "Id",
    // "Introduction", "Sex", "HeadPhoto", "Nickname") written into a fresh copy of the sign-in
    // record and archived through archiveUserModel. False, and nothing written, when the answer
    // holds no user or nobody is signed in.
    static bool archiveSummary(const Json& summaryAnswer);
    // The record of the resource "lines.data" (its `lines`), read afresh; nullptr when missing.
    static std::shared_ptr<RZUserInfoModel> takeShapeInfo();

    // Sign-out and sign-in expiry: deletes "folio_user.data" and then "access_token.data" from
    // Documents, and resets the process-wide record to an empty one (its observers stay and are told
    // that haveNewMessage is off).
    static void removeSignIn();
    // The path of the sign-in file.
    static std::string archivePath();
    // The avatar address a stored null reads as.
    static std::string defaultHeadImageURL();

    // Mapping (dictionary form) and archiving.
    static const BNXFieldTable<RZUserInfoModel>& fieldTable();
    static const char* archiveClassName() { return "RZUserInfoModel"; }
    void encodeWithCoder(NSKeyedArchiver& coder) const;
    static std::shared_ptr<RZUserInfoModel> initWithCoder(NSKeyedUnarchiver& coder);
    // Copies every field, haveNewMessage through its setter (observers are told).
    void assignFrom(const RZUserInfoModel& other);
};
