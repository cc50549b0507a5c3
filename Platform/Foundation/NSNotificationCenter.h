#pragma once
// The notification centre: posts with a name, a sender and a user-info dictionary; observers are
// blocks (kept until removed by their token) or targets (held weakly; a gone target's observations
// lapse). Observers run synchronously on the posting thread, in the order they were added; adding or
// removing observers while a post runs is safe (a removed observer is not called afterwards).
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using NSNotificationName = std::string;

struct NSNotification {
    NSNotificationName name;
    std::shared_ptr<NSObject> object;   // the sender, may be null
    Json userInfo;                      // null when none
};

// The notifications the app observes.
extern const NSNotificationName UIKeyboardWillShowNotification;
extern const NSNotificationName UIKeyboardDidShowNotification;
extern const NSNotificationName UIKeyboardWillHideNotification;
extern const NSNotificationName UIKeyboardDidHideNotification;
extern const NSNotificationName UIKeyboardWillChangeFrameNotification;
extern const NSNotificationName UIKeyboardDidChangeFrameNotification;
extern const NSNotificationName UITextViewTextDidChangeNotification;
extern const NSNotificationName UITextFieldTextDidChangeNotification;
extern const NSNotificationName UIApplicationDidBecomeActiveNotification;
extern const NSNotificationName UIApplicationWillResignActiveNotification;
extern const NSNotificationName UIApplicationDidEnterBackgroundNotification;
extern const NSNotificationName UIApplicationWillEnterForegroundNotification;

// User-info keys of the keyboard notifications. Frames are Json objects
// {"x":..,"y":..,"width":..,"height":..} in screen points; the duration is seconds; the curve is the
// animation curve number (the app shifts it by 16 into view-animation options).
extern const std::string UIKeyboardFrameBeginUserInfoKey;
extern const std::string UIKeyboardFrameEndUserInfoKey;
extern const std::string UIKeyboardAnimationDurationUserInfoKey;
extern const std::string UIKeyboardAnimationCurveUserInfoKey;

class NSNotificationCenter : public NSObject {
public:
    using Handler = std::function<void(const NSNotification&)>;

    static std::shared_ptr<NSNotificationCenter> defaultCenter();
    static std::shared_ptr<NSNotificationCenter> create();

    // Block observer of `name` (empty: every name) from `object` (null: any sender). The returned
    // token identifies the observation: pass it to removeObserver. The centre keeps the block until
    // then, so a block must not hold its owner strongly.
    std::shared_ptr<NSObject> addObserverForName(const NSNotificationName& name, const std::shared_ptr<NSObject>& object, Handler block);

    // Target observer, held weakly: `handler` runs while `observer` lives.
    void addObserver(const std::shared_ptr<NSObject>& observer, Handler handler, const NSNotificationName& name, const std::shared_ptr<NSObject>& object = nullptr);
    // Target-selector form: `(target->*method)(notification)`.
    template<class T>
    void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const NSNotification&), const NSNotificationName& name, const std::shared_ptr<NSObject>& object = nullptr)
    {
        std::weak_ptr<T> weak = observer;
        addObserver(std::static_pointer_cast<NSObject>(observer), [weak, method](const NSNotification& n) {
            if (auto strong = weak.lock())
                ((*strong).*method)(n);
        }, name, object);
    }

    // Removes every observation of `observer` (a target or a token).
    void removeObserver(const NSObject* observer);
    void removeObserver(const std::shared_ptr<NSObject>& observer) { removeObserver(observer.get()); }
    // Removes the observations of `observer` for `name` (empty: any) and `object` (null: any).
    void removeObserver(const NSObject* observer, const NSNotificationName& name, const NSObject* object = nullptr);

    void postNotification(const NSNotification& notification);
    void postNotificationName(const NSNotificationName& name, const std::shared_ptr<NSObject>& object = nullptr, const Json& userInfo = nullptr);

    // Number of live observations (tests).
    size_t observerCount() const;
    // Drops every observation (between tests).
    void removeAllObservers();

protected:
    NSNotificationCenter() = default;

private:
    struct Observation {
        uint64_t id = 0;
        NSNotificationName name;
        const NSObject* observerKey = nullptr;
        std::weak_ptr<NSObject> observer;
        bool weakTarget = false;           // lapses when the observer is gone
        const NSObject* senderKey = nullptr;
        std::weak_ptr<NSObject> sender;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };
    mutable std::mutex m_mutex;
    std::vector<Observation> m_observations;
    uint64_t m_nextID = 1;
};
