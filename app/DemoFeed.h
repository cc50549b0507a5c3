#pragma once
// The demo following feed: more users with drawn avatars ("/img/demo/user-*.jpg"), works with
// drawn preview pictures ("/img/demo/feed-*.jpg") and one without pictures (a Small row), follows
// both ways (fans, following, one mutual), likes (more likers than a row shows) and comments.
#include <OrchidLocal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DemoFeed {

struct Member {
    int64_t id;
    std::string token;
};

// `members`: the demo account first, then the users the demo data already made (their works
// published). Called once, on an empty store.
void seed(orchid::OrchidLocal& server, const std::vector<Member>& members);

} // namespace DemoFeed
