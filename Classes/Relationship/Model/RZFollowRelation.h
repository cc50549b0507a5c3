#pragma once
// The follow relation between the signed-in user and another: -1 self (no button), 0 none and
// 2 follows me ("关注"), 1 I follow ("已关注"), 3 mutual ("互相关注"). Every follow button (person
// rows, recommended people, the profile header) turns its code by these rules.
#include <cstdint>
#include <string>

namespace RZFollowRelation {

// The code after a successful follow or unfollow sent for `code`: 1→0, 2→3, 3→2, anything else→1.
int64_t codeAfterChange(int64_t code);
// Codes 0 and 2 follow ("/API/follow/add"); every other code unfollows ("/API/follow/cancel").
bool tapFollows(int64_t code);
// The path below the social service that a tap on a button showing `code` sends.
std::string pathForTap(int64_t code);

} // namespace RZFollowRelation
