#pragma once
// What the discover content, its banner header and the menu tab header report to their host (the
// Home tab). Every method is optional: the empty default is "the delegate does not answer", and a
// sender that finds no answer sends nothing further. The sender may be empty where a host calls its
// own answer (the Home tab does while its pager scrolls).
#include <Foundation/Json.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>
#include <vector>

class LXMutableDictionary;
struct RZBanner;
struct RZUser;
struct RZWorkList;

// A page's list of works: one mutable list handed on as itself, never copied. A refresh replaces the
// object; a next page appends to it.
using RZWorkLists = std::shared_ptr<std::vector<std::shared_ptr<RZWorkList>>>;

class RZHotWorkViewSubViewDelegate {
public:
    virtual ~RZHotWorkViewSubViewDelegate() = default;

    // A tab button of the menu tab header was tapped (index, offset 0.0).
    virtual void hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& /*sender*/, long /*selectedAtIndex*/, double /*andOffset*/) {}
    // Declared; nothing sends it.
    virtual void hotWorkViewSubViewSelectedWithURL(const std::shared_ptr<UIView>& /*sender*/, const std::string& /*selectedWithURL*/) {}
    // A grid of the discover content moved: sender the grid, its vertical content offset.
    virtual void hotWorkViewSubViewScrollingOffset(const std::shared_ptr<UIView>& /*sender*/, CGFloat /*scrollingOffset*/) {}
    // A banner was tapped: sender the banner header.
    virtual void hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>& /*sender*/, const std::shared_ptr<RZBanner>& /*selectedWithBanner*/) {}
    // A topic tile was tapped: the topic page parameters (RZHotworkTopic.h).
    virtual void hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>& /*sender*/, const std::shared_ptr<LXMutableDictionary>& /*selectedWithPrame*/) {}
    // A work tile was tapped: the page's whole list (the very object the content keeps) and the index.
    virtual void hotWorkViewSubViewSelectedWithWorks(const std::shared_ptr<UIView>& /*sender*/, const RZWorkLists& /*selectedWithWorks*/, long /*andIndex*/) {}
    // Declared; nothing sends it.
    virtual void hotWorkViewSubViewSelectedWithUser(const std::shared_ptr<UIView>& /*sender*/, const std::shared_ptr<RZUser>& /*selectedWithUser*/) {}
    // "全部" of the topic strip.
    virtual void moreTopics() {}
    // The people strip or its "全部".
    virtual void morePople() {}
};
