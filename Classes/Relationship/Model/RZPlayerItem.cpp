/*
 * Reads and changes one work through whichever of two record types the variant holds. Accessors
 * built on pick run the lambda for the held record, or give a fallback when the pointer is null.
 * The item holds a shared pointer, so setTotal, setLikers and total can alter the record through a
 * const item, and every holder of that record sees the change. The counter texts, id lists and
 * share record are composed from these accessors.
 */
#include <Relationship/Model/RZPlayerItem.h>

#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZServiceConfig.h>

#include <cmath>
#include <cstdio>

namespace RZPlayerItems {

namespace {

// Static, so likers has something to return by reference that outlives the call when the item
// holds no record.
const std::vector<std::shared_ptr<RZFans>>& noLikers()
{
    static const std::vector<std::shared_ptr<RZFans>> none;
    return none;
}

// The plain auto return makes both lambdas and the fallback agree on one exact type, hence the
// explicit "-> O" in callers. The pointer is tested as well as the alternative, since a
// default-made item holds a null RZWorkList pointer.
template<class F, class W>
auto pick(const RZPlayerItem& item, F onFollow, W onList, decltype(onList(std::declval<RZWorkList&>())) fallback)
{
    if (auto f = std::get_if<std::shared_ptr<RZFollowWork>>(&item); f && *f)
        return onFollow(**f);
    if (auto w = std::get_if<std::shared_ptr<RZWorkList>>(&item); w && *w)
        return onList(**w);
    return fallback;
}

std::string numberText(double value, int64_t n)
{
    // The choice rests on the whole number, not the quotient: 9999 stays "9999", while 99999 has
    // the quotient 9.9999 and rounds to "10.0万".
    if (n < 10000)
        return std::to_string(n);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f万", double(float(value)));
    return buffer;
}

} // namespace

// Looks only at the alternative, so it is true even for a null RZFollowWork pointer; isValid tests
// the pointer.
bool isFollowWork(const RZPlayerItem& item) { return std::holds_alternative<std::shared_ptr<RZFollowWork>>(item); }

bool isValid(const RZPlayerItem& item)
{
    return std::visit([](const auto& p) { return p != nullptr; }, item);
}

int64_t workID(const RZPlayerItem& item)
{
    return pick(item, [](RZFollowWork& f) { return f.RelateId; }, [](RZWorkList& w) { return w.ID; }, int64_t(0));
}

std::optional<std::string> pageURL(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork& f) -> O { return f.url(RZServiceConfig::mainBase()); }, [](RZWorkList& w) -> O { return w.Uri; }, O());
}

std::optional<std::string> timeText(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork& f) -> O { return f.CreateAt(); }, [](RZWorkList& w) -> O { return w.creatat; }, O());
}

std::optional<std::string> title(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork& f) -> O { return f.Title; }, [](RZWorkList& w) -> O { return w.Title; }, O());
}

std::optional<std::string> description(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork& f) -> O { return f.Description; }, [](RZWorkList& w) -> O { return w.Description; }, O());
}

std::optional<std::string> thumbnail(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork& f) -> O { return f.ThumbnailUrl; }, [](RZWorkList& w) -> O { return w.Thumbnail; }, O());
}

std::optional<std::string> guid(const RZPlayerItem& item)
{
    using O = std::optional<std::string>;
    return pick(item, [](RZFollowWork&) -> O { return std::nullopt; }, [](RZWorkList& w) -> O { return w.Guid; }, O());
}

std::shared_ptr<RZUser> user(const RZPlayerItem& item)
{
    using U = std::shared_ptr<RZUser>;
    return pick(item, [](RZFollowWork& f) -> U { return f.User; }, [](RZWorkList& w) -> U { return w.User; }, U());
}

std::shared_ptr<RZTotal> total(const RZPlayerItem& item)
{
    using T = std::shared_ptr<RZTotal>;
    // Taking the field by reference stores new counters in the record, so even a read through
    // countsText may add them. For an item without a record the fallback counters belong to
    // nobody, and changes to them are lost with the returned pointer.
    auto ensure = [](T& t) -> T {
        if (!t)
            t = std::make_shared<RZTotal>();
        return t;
    };
    return pick(item, [&](RZFollowWork& f) -> T { return ensure(f.Total); }, [&](RZWorkList& w) -> T { return ensure(w.Total); },
        std::make_shared<RZTotal>());
}

void setTotal(const RZPlayerItem& item, const std::shared_ptr<RZTotal>& t)
{
    // The lambdas return 0 because pick declares a fallback parameter of their result type, which
    // cannot be void. An item without a record is left alone.
    pick(item, [&](RZFollowWork& f) { f.Total = t; return 0; }, [&](RZWorkList& w) { w.Total = t; return 0; }, 0);
}

// Bypasses pick, whose auto return would copy the vector. The reference points into the record, so
// it must not be used after the record is gone.
const std::vector<std::shared_ptr<RZFans>>& likers(const RZPlayerItem& item)
{
    if (auto f = std::get_if<std::shared_ptr<RZFollowWork>>(&item); f && *f)
        return (*f)->Likes;
    if (auto w = std::get_if<std::shared_ptr<RZWorkList>>(&item); w && *w)
        return (*w)->likes;
    return noLikers();
}

void setLikers(const RZPlayerItem& item, std::vector<std::shared_ptr<RZFans>> list)
{
    pick(item, [&](RZFollowWork& f) { f.Likes = list; return 0; }, [&](RZWorkList& w) { w.likes = list; return 0; }, 0);
}

std::string counterText(int64_t n)
{
    // The quotient in single precision: 10500 / 10000 is 1.04999995f, written 1.0.
    const float quotient = float(n) / 10000.0f;
    return numberText(double(quotient), n);
}

std::string countsText(const RZPlayerItem& item)
{
    auto t = total(item);
    // With 12000 views and 35 shares this starts "1.2万浏览 · 35分享"; a missing time leaves the four
    // spaces at the end.
    return counterText(t->Visit) + "浏览 · " + counterText(t->Share) + "分享    " + timeText(item).value_or("");
}

std::string commentText(const RZPlayerItem& item)
{
    auto t = total(item);
    return t->Text == 0 ? std::string() : counterText(t->Text);
}

std::string countersIDList(const std::vector<RZPlayerItem>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ",";
        // An item without a record still adds "0", so the list has one id for each position.
        out += std::to_string(workID(items[i]));
    }
    return out;
}

std::string pageIDList(const std::vector<RZPlayerItem>& items) { return "[" + countersIDList(items) + "]"; }

Json shareRecord(const RZPlayerItem& item, double screenHeight)
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workID(item)), "Id");
    p->setObject(guid(item), "Guid");
    p->setObject(title(item), "Title");
    p->setObject(description(item), "Description");
    p->setObject(Json("320"), "Width");
    char height[32];
    // "%g" drops trailing zeros: 568.0 is sent as "568".
    std::snprintf(height, sizeof height, "%g", screenHeight);
    p->setObject(Json(std::string(height)), "Height");
    p->setObject(thumbnail(item), "Thumbnail");
    return p->json();
}

} // namespace RZPlayerItems
