/*
 * Keeps one ordered list of observations behind a mutex and delivers a notification by running the
 * handlers whose name and sender match. Registration appends a record that pairs raw addresses,
 * used for identity, with weak pointers, used to notice that an object is gone. Posting copies the
 * matching handlers under the lock and calls them after releasing it, so a handler may itself add,
 * remove or post. Each record shares a flag with the posts in flight; removal clears it, and a
 * post reads it again just before each call.
 */
#include <Foundation/NSNotificationCenter.h>

#include <algorithm>

const NSNotificationName UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const NSNotificationName UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const NSNotificationName UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const NSNotificationName UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const NSNotificationName UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
const NSNotificationName UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const NSNotificationName UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const NSNotificationName UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const NSNotificationName UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const NSNotificationName UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const NSNotificationName UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const NSNotificationName UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace {
// The token handed out for a block observation: an object whose address names the observation.
class ObservationToken final : public NSObject {
};
} // namespace

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter()
{
    // Kept for the whole process: views that stop observing in their destructors may go after the
    // other statics at exit (the application's windows hold them until then).
    static auto* center = new std::shared_ptr<NSNotificationCenter>(makeObject<NSNotificationCenter>());
    return *center;
}

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::create() { return makeObject<NSNotificationCenter>(); }

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForName(const NSNotificationName& name, const std::shared_ptr<NSObject>& object, Handler block)
{
    // Made before the block is checked, so the caller gets a non-null token even for an empty
    // block; that token names no observation and removing it changes nothing.
    auto token = std::make_shared<ObservationToken>();
    if (!block)
        return token;
    std::lock_guard lock(m_mutex);
    Observation o;
    o.id = m_nextID++;
    o.name = name;
    o.observerKey = token.get();
    // The weak pointer does not keep the token alive, and its expiry is ignored here because
    // weakTarget is false: dropping the token without calling removeObserver leaves the block
    // registered.
    o.observer = token;
    o.weakTarget = false; // the centre keeps the block until the token is removed
    // Compared by address and not dereferenced. Null stands for any sender, and the weak pointer
    // beside it tells when a named sender has gone.
    o.senderKey = object.get();
    o.sender = object;
    // Held through a shared_ptr so that a post can take a reference under the lock and still call
    // the handler after the record has left the list.
    o.handler = std::make_shared<Handler>(std::move(block));
    o.alive = std::make_shared<bool>(true);
    m_observations.push_back(std::move(o));
    return token;
}

// Does not look for duplicates: adding the same observer twice for one name gives two observations
// and two calls per post. A null observer or an empty handler is ignored.
void NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, Handler handler, const NSNotificationName& name, const std::shared_ptr<NSObject>& object)
{
    if (!observer || !handler)
        return;
    std::lock_guard lock(m_mutex);
    Observation o;
    o.id = m_nextID++;
    o.name = name;
    o.observerKey = observer.get();
    o.observer = observer;
    o.weakTarget = true;
    o.senderKey = object.get();
    o.sender = object;
    o.handler = std::make_shared<Handler>(std::move(handler));
    o.alive = std::make_shared<bool>(true);
    m_observations.push_back(std::move(o));
}

void NSNotificationCenter::removeObserver(const NSObject* observer)
{
    removeObserver(observer, {}, nullptr);
}

void NSNotificationCenter::removeObserver(const NSObject* observer, const NSNotificationName& name, const NSObject* object)
{
    if (!observer)
        return;
    // Locals are destroyed in reverse order, so this must stay declared above the lock. Destroying
    // a handler can release captured objects whose destructors call removeObserver, which would
    // wait for the non-recursive mutex this thread still held.
    std::vector<std::shared_ptr<Handler>> doomed; // destroyed outside the lock
    std::lock_guard lock(m_mutex);
    auto it = std::remove_if(m_observations.begin(), m_observations.end(), [&](const Observation& o) {
        // An empty name or null object widens the request, not the stored record. Removing for "A"
        // leaves an observation that was registered with an empty name, since "" does not equal
        // "A".
        bool match = o.observerKey == observer && (name.empty() || o.name == name) && (!object || o.senderKey == object);
        if (match) {
            *o.alive = false;
            doomed.push_back(o.handler);
        }
        return match;
    });
    m_observations.erase(it, m_observations.end());
}

void NSNotificationCenter::postNotification(const NSNotification& notification)
{
    struct Call {
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
        std::shared_ptr<NSObject> keep; // the target stays alive while it is called
    };
    // A snapshot: an observer added by a handler during this post is not in it and first hears the
    // next one.
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        // Lapsed target observations and observations of a gone sender are dropped here.
        auto dead = std::remove_if(m_observations.begin(), m_observations.end(), [](const Observation& o) {
            // An unset weak pointer also counts as expired, so senderKey is tested first;
            // otherwise every any-sender observation would be dropped here.
            bool gone = (o.weakTarget && o.observer.expired()) || (o.senderKey && o.sender.expired());
            if (gone)
                *o.alive = false;
            return gone;
        });
        m_observations.erase(dead, m_observations.end());
        for (const auto& o : m_observations) {
            if (!o.name.empty() && o.name != notification.name)
                continue;
            if (o.senderKey && o.senderKey != notification.object.get())
                continue;
            calls.push_back(Call { o.handler, o.alive, o.weakTarget ? o.observer.lock() : nullptr });
        }
    }
    for (auto& c : calls) {
        bool alive;
        {
            // Taken for the flag read only. Holding it during the call would deadlock a handler
            // that uses this centre.
            std::lock_guard lock(m_mutex);
            alive = *c.alive;
        }
        if (alive && *c.handler)
            (*c.handler)(notification);
    }
}

void NSNotificationCenter::postNotificationName(const NSNotificationName& name, const std::shared_ptr<NSObject>& object, const Json& userInfo)
{
    postNotification(NSNotification { name, object, userInfo });
}

size_t NSNotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    // Counts without erasing: a lapsed target is skipped here but stays in the list until a post
    // or a removal drops it.
    for (const auto& o : m_observations)
        if (!(o.weakTarget && o.observer.expired()))
            ++n;
    return n;
}

void NSNotificationCenter::removeAllObservers()
{
    // Declared before the lock so that the swapped-out handlers are destroyed after it is
    // released, as in removeObserver.
    std::vector<Observation> doomed;
    std::lock_guard lock(m_mutex);
    for (auto& o : m_observations)
        *o.alive = false;
    doomed.swap(m_observations);
}
