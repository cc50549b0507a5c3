/*
 * Holds a feedback conversation in a shared client that is created on first use. Posts and
 * developer replies go into the live conversation at once, while readers see the copy that the
 * last successful fetch took of it. The results of get and post reach the weakly held delegate in
 * a later main-queue turn. The app key lives outside the client, so it can be set before the
 * client exists.
 */
#include <SDK/Umeng/UMFeedback.h>

#include <Foundation/Dispatch.h>

#include <utility>

namespace {

std::shared_ptr<UMFeedback>& instance()
{
    static std::shared_ptr<UMFeedback> shared;
    return shared;
}

std::string& key()
{
    static std::string k;
    return k;
}

} // namespace

std::shared_ptr<UMFeedback> UMFeedback::sharedInstance()
{
    if (!instance())
        instance() = makeObject<UMFeedback>();
    return instance();
}

void UMFeedback::setAppkey(const std::string& appKey) { key() = appKey; }

const std::string& UMFeedback::appKey() { return key(); }

void UMFeedback::didReceiveNotification(const Json& userInfo) { sharedInstance()->m_notifications.push_back(userInfo); }

void UMFeedback::get()
{
    ++m_getCount;
    // Takes the scripted failure and clears it in one step, so it spoils a single fetch.
    std::string failure = std::exchange(m_getFailure, std::string());
    // The queued block holds no ownership: if the client is gone by then, for example after reset,
    // no answer is delivered.
    std::weak_ptr<UMFeedback> weak = self<UMFeedback>();
    dispatch_async(dispatch_get_main_queue(), [weak, failure] {
        auto me = weak.lock();
        if (!me)
            return;
        // The key is checked when the block runs, not when get was called, and a missing key takes
        // precedence over a scripted failure.
        std::string error = key().empty() ? "no app key" : failure;
        // The copy is taken now, so items added between get and this turn are included. On an
        // error the earlier list stays.
        if (error.empty())
            me->m_fetched = me->m_conversation;
        if (auto d = me->delegate.lock())
            d->getFinishedWithError(error);
    });
}

void UMFeedback::post(const Json& message)
{
    std::string error;
    // Unlike in get, the key is checked during the call itself; only the answer is delayed.
    if (key().empty())
        error = "no app key";
    else if (!message.is_object() || !JSON::string(message, "content") || JSON::string(message, "content")->empty())
        error = "empty message";
    if (error.empty()) {
        Json item = message;
        // Replaces any "reply_id" the caller supplied, whereas a supplied "type" is kept.
        item["reply_id"] = nextId();
        if (!item.contains("type"))
            item["type"] = "user_reply";
        m_conversation.push_back(item);
        // Runs synchronously after the item is stored, so a developer reply added in here follows
        // the user's message in the list.
        if (onUserPost)
            onUserPost(item);
    }
    std::weak_ptr<UMFeedback> weak = self<UMFeedback>();
    dispatch_async(dispatch_get_main_queue(), [weak, error] {
        if (auto me = weak.lock())
            if (auto d = me->delegate.lock())
                d->postFinishedWithError(error);
    });
}

void UMFeedback::updateUserInfo(const Json& info) { m_userInfo = info; }

void UMFeedback::addDeveloperReply(const std::string& content)
{
    m_conversation.push_back(Json { { "reply_id", nextId() }, { "type", "dev_reply" }, { "content", content } });
}

// Increments first, so a new client starts at "r1"; user posts and developer replies draw from the
// same sequence.
std::string UMFeedback::nextId() { return "r" + std::to_string(++m_counter); }

void UMFeedback::reset()
{
    // Drops only the shared reference: a holder of the old client keeps it, and the next
    // sharedInstance call makes a new one.
    instance().reset();
    key().clear();
}
