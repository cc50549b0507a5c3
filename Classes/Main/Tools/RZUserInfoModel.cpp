/*
 * Keeps the signed-in user's data in step in three places: one shared record in memory, an archive
 * file, and the user ID handed to RZSqliteTool. A sign-in or a summary answer is copied field by
 * field into the shared record, which is then archived, and the database ID is set after that. The
 * shared record is loaded from the file on first use and afterwards changed in place, so pointers
 * and observers held elsewhere stay valid. Sign-out deletes the files first and then empties the
 * memory.
 */
#include <Main/Tools/RZUserInfoModel.h>

#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/WBAccent.h>
#include <UIKit/NSHTTPCookie.h>
#include <UIKit/NSHTTPCookieStorage.h>

namespace {

// The per-user database follows the signed-in user.
void followUser(const RZUserInfoModel& record)
{
    // An ID without a token counts as nobody: a record with ID 42 and an empty usr_token selects
    // user 0.
    RZSqliteTool::setSignedInUserID(record.isSignedIn() ? record.ID : 0);
}

// Returns a reference so that shareUserinfoModel can fill the empty pointer in place on its first
// call.
std::shared_ptr<RZUserInfoModel>& shared()
{
    static std::shared_ptr<RZUserInfoModel> record;
    return record;
}

} // namespace

// Built once, on the first call. haveNewMessage and lines have no entry, so filling a record from
// a dictionary does not touch them.
const BNXFieldTable<RZUserInfoModel>& RZUserInfoModel::fieldTable()
{
    // usr_token and access_token have inner underscores: their keys would be "usrtoken" and
    // "accesstoken", so callers set them by hand (archiveUserIfo does).
    static const auto table = BNXFieldTable<RZUserInfoModel>()
                                  .field("ID", &RZUserInfoModel::ID)
                                  .field("usr_token", &RZUserInfoModel::usr_token)
                                  .field("access_token", &RZUserInfoModel::access_token)
                                  .field("nickname", &RZUserInfoModel::nickname)
                                  .field("headimgurl", &RZUserInfoModel::headimgurl)
                                  .field("Introduction", &RZUserInfoModel::Introduction)
                                  .field("sex", &RZUserInfoModel::sex)
                                  .field("AllWorks", &RZUserInfoModel::AllWorks)
                                  .field("RecycleWorks", &RZUserInfoModel::RecycleWorks)
                                  .rename("ID", "Id");
    return table;
}

// The keys must stay the same as in initWithCoder; a renamed key would no longer find its value in
// files archived earlier.
void RZUserInfoModel::encodeWithCoder(NSKeyedArchiver& coder) const
{
    coder.encodeInteger(ID, "ID");
    coder.encodeString(usr_token, "usr_token");
    coder.encodeString(access_token, "access_token");
    coder.encodeString(nickname, "nickname");
    coder.encodeString(headimgurl, "headimgurl");
    coder.encodeString(Introduction, "Introduction");
    coder.encodeInteger(sex, "sex");
    coder.encodeInteger(AllWorks, "AllWorks");
    coder.encodeInteger(RecycleWorks, "RecycleWorks");
    coder.encodeBool(haveNewMessage.get(), "haveNewMessage");
    if (!lines.empty())
        coder.encodePointLists(lines, "lines");
}

std::shared_ptr<RZUserInfoModel> RZUserInfoModel::initWithCoder(NSKeyedUnarchiver& coder)
{
    auto m = std::make_shared<RZUserInfoModel>();
    m->ID = coder.decodeIntegerForKey("ID");
    m->usr_token = coder.decodeStringForKey("usr_token");
    m->access_token = coder.decodeStringForKey("access_token");
    m->nickname = coder.decodeStringForKey("nickname");
    m->headimgurl = coder.decodeStringForKey("headimgurl");
    m->Introduction = coder.decodeStringForKey("Introduction");
    m->sex = coder.decodeIntegerForKey("sex");
    m->AllWorks = coder.decodeIntegerForKey("AllWorks");
    m->RecycleWorks = coder.decodeIntegerForKey("RecycleWorks");
    // Nobody can observe a record made a few lines above. Observers hear of the flag later, when
    // assignFrom copies it into the shared record.
    m->haveNewMessage.setSilently(coder.decodeBoolForKey("haveNewMessage"));
    m->lines = coder.decodePointListsForKey("lines");
    return m;
}

void RZUserInfoModel::assignFrom(const RZUserInfoModel& o)
{
    ID = o.ID;
    usr_token = o.usr_token;
    access_token = o.access_token;
    nickname = o.nickname;
    headimgurl = o.headimgurl;
    Introduction = o.Introduction;
    sex = o.sex;
    AllWorks = o.AllWorks;
    RecycleWorks = o.RecycleWorks;
    lines = o.lines;
    // Set after the plain fields, so an observer told of the change already finds the new user's
    // values in the record.
    haveNewMessage.set(o.haveNewMessage.get());
}

std::string RZUserInfoModel::archivePath() { return Sandbox::documentsDirectory() + "/folio_user.data"; }

std::string RZUserInfoModel::defaultHeadImageURL() { return "/head_pic.png"; }

std::shared_ptr<RZUserInfoModel> RZUserInfoModel::takeUserToken()
{
    return NSKeyedUnarchiver::unarchiveObjectWithFile<RZUserInfoModel>(archivePath());
}

std::shared_ptr<RZUserInfoModel> RZUserInfoModel::shareUserinfoModel()
{
    auto& record = shared();
    if (!record) {
        record = std::make_shared<RZUserInfoModel>();
        // The stored record is copied, not adopted. Without a file the record keeps its defaults,
        // and followUser then selects user 0.
        if (auto stored = takeUserToken())
            record->assignFrom(*stored);
        followUser(*record);
    }
    return record;
}

void RZUserInfoModel::archiveUserModel(const std::shared_ptr<RZUserInfoModel>& model)
{
    if (!model)
        return;
    auto record = shareUserinfoModel();
    // A caller may edit the shared record itself and pass it in; it then needs no copying, just
    // archiving.
    if (model != record)
        record->assignFrom(*model);
    NSKeyedArchiver::archiveRootObject(*record, archivePath());
    followUser(*record);
}

void RZUserInfoModel::archiveUserIfo(const std::string& token, const Json& addUserIfo, const std::optional<std::string>& andAccess_token)
{
    // A new record each time: the previous user's ID, counts and message flag must not travel on
    // with the new token.
    RZUserInfoModel fresh;
    BNXFieldTable<RZUserInfoModel> const& table = fieldTable();
    table.fill(fresh, addUserIfo, DictScope::Service);
    // Both tokens are set after the fill, so the arguments win over whatever the dictionary
    // brought. An empty andAccess_token leaves the record without one.
    fresh.usr_token = token;
    fresh.access_token = andAccess_token;
    auto record = shareUserinfoModel();
    record->assignFrom(fresh);
    NSKeyedArchiver::archiveRootObject(*record, archivePath());
    followUser(*record);
    NSUserDefaults::standardUserDefaults()->setDate(NSDate::date(), "oldLoginDate");
}

// Starts from the archived record, so the tokens and work counts, which are not read from the
// answer, are kept. For a user of {"Id": 7, "Sex": 2, "HeadPhoto": null}, ID becomes 7, sex 2 and
// headimgurl "/head_pic.png", while nickname stays as stored.
bool RZUserInfoModel::archiveSummary(const Json& summaryAnswer)
{
    const Json* data = JSON::dictionary(summaryAnswer, "data");
    const Json* user = data ? JSON::dictionary(*data, "User") : nullptr;
    auto record = takeUserToken();
    if (!user || !record || !record->isSignedIn())
        return false;
    record->ID = JSON::integerOr(*user, "Id", record->ID);
    // Unlike the ID above, this has no fallback to the stored value: an answer without an
    // introduction clears it.
    record->Introduction = JSON::string(*user, "Introduction");
    record->sex = JSON::integerOr(*user, "Sex", 0);
    // Null and missing differ here: null selects the default picture, while a missing key keeps
    // the stored address.
    const Json* head = JSON::find(*user, "HeadPhoto");
    if (head && head->is_null())
        record->headimgurl = defaultHeadImageURL();
    else if (auto h = JSON::string(*user, "HeadPhoto"))
        record->headimgurl = *h;
    // Three cases: a string replaces the nickname, an explicit null clears it, and a missing key
    // leaves it alone.
    if (auto n = JSON::string(*user, "Nickname"))
        record->nickname = *n;
    else if (const Json* nick = JSON::find(*user, "Nickname"); nick && nick->is_null())
        record->nickname.reset();
    archiveUserModel(record);
    return true;
}

// Uses the record type merely as a container for the outlines; the shared record and the sign-in
// file are not involved.
std::shared_ptr<RZUserInfoModel> RZUserInfoModel::takeShapeInfo()
{
    auto path = NSBundle::mainBundle()->pathForResource("lines.data");
    if (!path)
        return nullptr;
    return NSKeyedUnarchiver::unarchiveObjectWithFile<RZUserInfoModel>(*path);
}

void RZUserInfoModel::removeSignIn()
{
    auto files = NSFileManager::defaultManager();
    // The file has to go before shareUserinfoModel is called below: if that is its first use, it
    // would otherwise load the old user from the file.
    if (files->fileExistsAtPath(archivePath()))
        files->removeItemAtPath(archivePath());
    if (files->fileExistsAtPath(WBAccent::archivePath()))
        files->removeItemAtPath(WBAccent::archivePath());
    // The preview's sign-in cookie goes with the sign-in.
    auto jar = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : jar->cookies())
        if (cookie->name() == "_token")
            jar->deleteCookie(cookie);
    // Nothing of the old user may survive in memory either: token, counts, the message flag.
    shareUserinfoModel()->assignFrom(RZUserInfoModel {});
    // assignFrom changes just the record, so the database has to be told separately that nobody is
    // signed in.
    RZSqliteTool::setSignedInUserID(0);
}
