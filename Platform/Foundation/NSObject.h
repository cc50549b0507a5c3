#pragma once
// The root of every reference-counted platform and app object. Objects are made by a static
// create(...) factory and held by std::shared_ptr; back links are std::weak_ptr.
#include <memory>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // This object as a shared pointer of its own (or a base) type. Requires that it is owned by a
    // shared_ptr (made through create()).
    template<class T>
    std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template<class T>
    std::shared_ptr<const T> self() const { return std::static_pointer_cast<const T>(shared_from_this()); }
    template<class T>
    std::weak_ptr<T> weakSelf() { return self<T>(); }

protected:
    NSObject() = default;
};

// Makes an object of a class with a protected constructor: `return makeObject<UIView>(frame);`
template<class T, class... Args>
std::shared_ptr<T> makeObject(Args&&... args)
{
    struct Made : T {
        explicit Made(Args&&... a) : T(std::forward<Args>(a)...) {}
    };
    return std::make_shared<Made>(std::forward<Args>(args)...);
}
