#pragma once
// Stand-in for the Umeng feedback service: one shared client configured with the app key at launch,
// the user's conversation with the developers (fetch, list, post), the user information update and
// the launch notifications handed over to it. The conversation lives in memory; tests and the desktop
// host add the developers' replies with addDeveloperReply.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UMFeedbackDelegate {
public:
    virtual ~UMFeedbackDelegate() = default;
    // After a fetch; `error` is empty on success.
    virtual void getFinishedWithError(const std::string& error) {}
    // After a post; `error` is empty on success.
    virtual void postFinishedWithError(const std::string& error) {}
};

class UMFeedback : public NSObject {
public:
    static std::shared_ptr<UMFeedback> sharedInstance();
    static void setAppkey(const std::string& appKey);
    static const std::string& appKey();
    // A launch or received notification meant for the feedback service (it has "aps").
    static void didReceiveNotification(const Json& userInfo);

    std::weak_ptr<UMFeedbackDelegate> delegate;
    void setDelegate(const std::shared_ptr<UMFeedbackDelegate>& d) { delegate = d; }

    // Fetches the conversation; the delegate's getFinishedWithError follows on the main queue.
    void get();
    // The conversation items {"reply_id", "type", "content", ...}, oldest first, as of the last fetch.
    const Json& topicAndReplies() const { return m_fetched; }
    // Posts the user's message (its "content" must be a non-empty text); the delegate's
    // postFinishedWithError follows on the main queue.
    void post(const Json& message);
    void updateUserInfo(const Json& info);

    // --- The stand-in's side ---
    void addDeveloperReply(const std::string& content);
    // Any item as it is, well formed or not (tests of what the client does with odd lists).
    void addItem(const Json& item) { m_conversation.push_back(item); }
    // The next fetch fails with `error` (a network failure of the service): the list stays as it was.
    void failNextGet(const std::string& error) { m_getFailure = error; }
    // How many fetches were asked for.
    int getCount() const { return m_getCount; }
    // Runs after a message of the user's was stored (the desktop run answers it with a reply).
    std::function<void(const Json& item)> onUserPost;
    const Json& lastUserInfo() const { return m_userInfo; }
    const std::vector<Json>& receivedNotifications() const { return m_notifications; }
    // Empty conversation, no delegate, no key.
    static void reset();

protected:
    UMFeedback() = default;

private:
    std::string nextId();
    Json m_conversation = Json::array();
    Json m_fetched = Json::array();
    Json m_userInfo = nullptr;
    std::vector<Json> m_notifications;
    int m_counter = 0;
    int m_getCount = 0;
    std::string m_getFailure;
};
