/*
 * Tests two ways of telling observers about events: notifications posted by name through a centre,
 * and values that report each change. In both, observers are called during the post or the set
 * itself, so results can be checked on the next line. Observers tied to an object lapse when that
 * object goes, and others last until they are removed. Removal while a round of calls is running
 * must take effect within that round.
 */
#include "support/FolioTest.h"

#include <Foundation/NSNotificationCenter.h>
#include <Foundation/Observable.h>

#include <string>
#include <vector>

namespace {

using NotificationTest = FolioTest;

// A target whose method is registered by member pointer. It records the heights it receives, so a
// test can see both how often it was called and with what.
class Listener : public NSObject {
public:
    static std::shared_ptr<Listener> create() { return makeObject<Listener>(); }
    // The height is nested in the frame dictionary under the user info, and get<double> also
    // converts a whole number such as 216.
    void keyboardWillShow(const NSNotification& n) { heights.push_back(n.userInfo[UIKeyboardFrameEndUserInfoKey]["height"].get<double>()); }
    std::vector<double> heights;
};

// Has no behaviour of its own: only its identity matters, as the sender that filters compare.
class Sender : public NSObject {
public:
    static std::shared_ptr<Sender> create() { return makeObject<Sender>(); }
};

TEST_F(NotificationTest, BlockObserverGetsNameSenderAndUserInfoUntilRemoved)
{
    auto center = NSNotificationCenter::defaultCenter();
    std::vector<NSNotification> got;
    // A null sender means that posts from any sender match. The token is the only handle for
    // removing the block later.
    auto token = center->addObserverForName(UIKeyboardWillHideNotification, nullptr, [&](const NSNotification& n) { got.push_back(n); });
    auto sender = Sender::create();
    center->postNotificationName(UIKeyboardWillHideNotification, sender, Json { { UIKeyboardAnimationDurationUserInfoKey, 0.25 } });
    center->postNotificationName(UIKeyboardWillShowNotification); // another name
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "UIKeyboardWillHideNotification");
    EXPECT_EQ(got[0].object, sender);
    EXPECT_EQ(got[0].userInfo[UIKeyboardAnimationDurationUserInfoKey], 0.25);
    center->removeObserver(token);
    center->postNotificationName(UIKeyboardWillHideNotification);
    EXPECT_EQ(got.size(), 1u);
    // The default centre is shared by the process, so this count also requires that no other
    // observer is still registered there.
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationTest, TargetObserverIsHeldWeakly)
{
    auto center = NSNotificationCenter::defaultCenter();
    auto listener = Listener::create();
    center->addObserver(listener, &Listener::keyboardWillShow, UIKeyboardWillShowNotification);
    Json info = { { UIKeyboardFrameEndUserInfoKey, { { "x", 0 }, { "y", 451 }, { "width", 375 }, { "height", 216 } } } };
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr, info);
    EXPECT_EQ(listener->heights, (std::vector<double> { 216 }));
    std::weak_ptr<Listener> weak = listener;
    listener.reset();
    // The test held the only strong reference. If the centre kept one too, the weak pointer would
    // still be alive here.
    EXPECT_TRUE(weak.expired());
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr, info); // no crash, nobody called
    // The registration of the dead target must be gone by the end of the post, without an explicit
    // removal.
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationTest, SenderFilterAndRemovalByNameAndSender)
{
    // A separate centre keeps these registrations apart from those in the default one.
    auto center = NSNotificationCenter::create();
    auto field = Sender::create();
    auto otherField = Sender::create();
    auto owner = Listener::create();
    std::vector<std::string> got;
    center->addObserver(owner, [&](const NSNotification&) { got.push_back("mine"); }, UITextFieldTextDidChangeNotification, field);
    center->addObserver(owner, [&](const NSNotification&) { got.push_back("any"); }, UITextFieldTextDidChangeNotification);
    center->addObserver(owner, [&](const NSNotification&) { got.push_back("view"); }, UITextViewTextDidChangeNotification);
    center->postNotificationName(UITextFieldTextDidChangeNotification, otherField);
    center->postNotificationName(UITextFieldTextDidChangeNotification, field);
    // The first post comes from otherField, so the filtered observer is skipped and only "any" is
    // added. The second comes from field and reaches both, in order of registration: "mine", then
    // "any".
    EXPECT_EQ(got, (std::vector<std::string> { "any", "mine", "any" }));
    got.clear();
    // Removal by name and sender takes away only the registration made with that sender. The
    // unfiltered one stays, though it has the same owner and name.
    center->removeObserver(owner.get(), UITextFieldTextDidChangeNotification, field.get());
    center->postNotificationName(UITextFieldTextDidChangeNotification, field);
    center->postNotificationName(UITextViewTextDidChangeNotification);
    EXPECT_EQ(got, (std::vector<std::string> { "any", "view" }));
    // Without a name or sender, all of the owner's remaining registrations go.
    center->removeObserver(owner);
    center->postNotificationName(UITextViewTextDidChangeNotification);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(NotificationTest, ObserversMayRemoveOthersAndThemselvesWhilePosting)
{
    auto center = NSNotificationCenter::create();
    std::vector<std::string> got;
    // Declared before the blocks because they capture both tokens by reference. The tokens are
    // read only when a post runs the block, and by then both are assigned.
    std::shared_ptr<NSObject> second;
    std::shared_ptr<NSObject> first = center->addObserverForName("n", nullptr, [&](const NSNotification&) {
        got.push_back("first");
        center->removeObserver(second);
        center->removeObserver(first);
    });
    second = center->addObserverForName("n", nullptr, [&](const NSNotification&) { got.push_back("second"); });
    // The returned token is dropped, yet the block stays registered and is called by both posts.
    center->addObserverForName("n", nullptr, [&](const NSNotification&) { got.push_back("third"); });
    center->postNotificationName("n");
    center->postNotificationName("n");
    // In the first post, "first" removes the second observer before its turn and then itself, so
    // only "third" follows. In the second post "third" is alone.
    EXPECT_EQ(got, (std::vector<std::string> { "first", "third", "third" }));
}

using ObservableTest = FolioTest;

TEST_F(ObservableTest, EverySetTellsNewAndOldValues)
{
    struct Offset {
        double x = 0, y = 0;
    };
    // Starts at y = 0, which is the old value told by the first set.
    Observable<Offset> contentOffset;
    std::vector<std::pair<double, double>> seen; // (new y, old y)
    auto id = contentOffset.observe([&](const Offset& now, const Offset& old) { seen.emplace_back(now.y, old.y); });
    contentOffset = Offset { 0, -40 };
    contentOffset = Offset { 0, -40 }; // an unchanged set is still told, as key-value observation does
    contentOffset.set(Offset { 0, 10 });
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>> { { -40, 0 }, { -40, -40 }, { 10, -40 } }));
    // The id returned by observe ends this one observation. The set after it still changes the
    // value but adds nothing to seen.
    contentOffset.removeObservation(id);
    contentOffset = Offset { 0, 99 };
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(contentOffset.get().y, 99);
}

TEST_F(ObservableTest, TargetObserversLapseAndInitialOptionCallsAtOnce)
{
    Observable<bool> haveNewMessage { false };
    auto profile = Listener::create();
    std::vector<std::pair<bool, bool>> seen;
    // With the Initial option the block runs during registration, before any set, with the current
    // value as both new and old.
    haveNewMessage.addObserver(profile, [&](bool now, bool old) { seen.emplace_back(now, old); }, NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld | NSKeyValueObservingOptionInitial);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>> { { false, false } }));
    haveNewMessage = true;
    EXPECT_EQ(seen.back(), std::make_pair(true, false));
    profile.reset();
    haveNewMessage = false; // the gone observer is not called and is dropped
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(haveNewMessage.observerCount(), 0u);
    // No observers are left at this point, so this shows only that the value is stored.
    haveNewMessage.setSilently(true);
    EXPECT_TRUE(haveNewMessage.get());
}

TEST_F(ObservableTest, RemovalDuringNotificationIsSafe)
{
    Observable<int> value;
    int secondCalls = 0;
    // Declared ahead of the first observer, which captures it by reference, and filled in below
    // before any set can read it.
    Observable<int>::ObservationID second = 0;
    value.observe([&](int, int) { value.removeObservation(second); });
    second = value.observe([&](int, int) { ++secondCalls; });
    value = 1;
    value = 2;
    // The first observer removes the second before its turn, so the count stays 0. The second set
    // removes the same id again, which must do no harm.
    EXPECT_EQ(secondCalls, 0);
}

} // namespace
