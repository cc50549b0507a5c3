#pragma once
// A small typed observable: the key-value observation the app uses (a scroll view's contentOffset and
// contentSize with new and old values, the sign-in record's haveNewMessage with the old value). A
// property declared Observable<T> tells its observers of every set, as key-value observation does
// for a setter (also when the value does not change), with the new and the old value.
// Observers are called on the setting thread in the order they were added; removal during a
// notification is safe. Target observers are held weakly and lapse when the target is gone.
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

enum NSKeyValueObservingOptions : unsigned {
    NSKeyValueObservingOptionNew = 1,
    NSKeyValueObservingOptionOld = 2,
    NSKeyValueObservingOptionInitial = 4,   // also call once at once, with old == new
};

template<class T>
class Observable {
public:
    using Handler = std::function<void(const T& newValue, const T& oldValue)>;
    using ObservationID = uint64_t;

    Observable() = default;
    Observable(T initial) : m_value(std::move(initial)) {}
    Observable(const Observable& other) : m_value(other.m_value) {}           // observers stay behind
    Observable& operator=(const Observable& other) { set(other.m_value); return *this; }
    Observable& operator=(T value) { set(std::move(value)); return *this; }

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }

    void set(T value)
    {
        T old = std::move(m_value);
        m_value = std::move(value);
        notify(old);
    }
    // Sets without telling the observers (initial setup inside the owner).
    void setSilently(T value) { m_value = std::move(value); }

    // Observes every set; returns an id for removeObservation.
    ObservationID observe(Handler handler, unsigned options = NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld)
    {
        Entry e { m_nextID++, nullptr, {}, false, std::make_shared<Handler>(std::move(handler)) };
        m_entries.push_back(e);
        if (options & NSKeyValueObservingOptionInitial)
            (*e.handler)(m_value, m_value);
        return e.id;
    }
    // Observes on behalf of `observer`, held weakly.
    void addObserver(const std::shared_ptr<NSObject>& observer, Handler handler, unsigned options = NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld)
    {
        Entry e { m_nextID++, observer.get(), observer, true, std::make_shared<Handler>(std::move(handler)) };
        m_entries.push_back(e);
        if (options & NSKeyValueObservingOptionInitial)
            (*e.handler)(m_value, m_value);
    }
    void removeObservation(ObservationID id) { erase([id](const Entry& e) { return e.id == id; }); }
    void removeObserver(const NSObject* observer) { erase([observer](const Entry& e) { return e.key == observer; }); }
    size_t observerCount() const { return m_entries.size(); }

private:
    struct Entry {
        ObservationID id = 0;
        const NSObject* key = nullptr;
        std::weak_ptr<NSObject> target;
        bool weakTarget = false;
        std::shared_ptr<Handler> handler;
    };
    template<class Pred>
    void erase(Pred pred)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (pred(*it)) {
                *it->handler = nullptr; // a notification in progress skips it
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    void notify(const T& old)
    {
        if (m_entries.empty())
            return;
        auto snapshot = m_entries;
        bool lapsed = false;
        const T current = m_value; // observers may set again; each sees its own call's values
        for (auto& e : snapshot) {
            if (e.weakTarget && e.target.expired()) {
                lapsed = true;
                continue;
            }
            if (*e.handler) {
                auto keep = e.handler;
                (*keep)(current, old);
            }
        }
        if (lapsed)
            erase([](const Entry& e) { return e.weakTarget && e.target.expired(); });
    }

    T m_value {};
    std::vector<Entry> m_entries;
    ObservationID m_nextID = 1;
};
