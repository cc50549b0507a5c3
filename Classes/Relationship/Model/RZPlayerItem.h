#pragma once
// One work of the player's list. The home feed hands its items (`RZFollowWork`), every other list
// its work-list entries (`RZWorkList`); the player reads both through these accessors, so the work
// id, page address, likers, time text and share fields always come from the right fields.
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZWorkList.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using RZPlayerItem = std::variant<std::shared_ptr<RZWorkList>, std::shared_ptr<RZFollowWork>>;

namespace RZPlayerItems {

bool isFollowWork(const RZPlayerItem& item);
// False for an item holding no record.
bool isValid(const RZPlayerItem& item);

int64_t workID(const RZPlayerItem& item);                        // RelateId or ID
std::optional<std::string> pageURL(const RZPlayerItem& item);    // url or Uri
std::optional<std::string> timeText(const RZPlayerItem& item);   // CreateAt or creatat
std::optional<std::string> title(const RZPlayerItem& item);
std::optional<std::string> description(const RZPlayerItem& item);
std::optional<std::string> thumbnail(const RZPlayerItem& item);  // ThumbnailUrl or Thumbnail
std::optional<std::string> guid(const RZPlayerItem& item);       // work-list entries only
std::shared_ptr<RZUser> user(const RZPlayerItem& item);
// The item's counters, made (all zero) when the item had none, so callers can change them in place.
std::shared_ptr<RZTotal> total(const RZPlayerItem& item);
void setTotal(const RZPlayerItem& item, const std::shared_ptr<RZTotal>& total);
// Likes or likes.
const std::vector<std::shared_ptr<RZFans>>& likers(const RZPlayerItem& item);
void setLikers(const RZPlayerItem& item, std::vector<std::shared_ptr<RZFans>> likers);

// A counter as the overlay writes it: "%.1f万" of n / 10000 in single precision from 10000 on
// (10500 is "1.0万"), else the plain number.
std::string counterText(int64_t n);
// "%@浏览 · %@分享    %@": views, shares, then the time text after four spaces.
std::string countsText(const RZPlayerItem& item);
// The comment badge's text: empty for no comments, else the counter text.
std::string commentText(const RZPlayerItem& item);

// "[512,77,9031]": every id in order, for the page.
std::string pageIDList(const std::vector<RZPlayerItem>& items);
// "512,77,9031": the counters batch's query.
std::string countersIDList(const std::vector<RZPlayerItem>& items);

// The share record of an item: "Id", "Guid" (work-list entries only), "Title", "Description",
// "Width" "320", "Height" the screen's height in points, "Thumbnail"; missing values are left out.
Json shareRecord(const RZPlayerItem& item, double screenHeight);

} // namespace RZPlayerItems
