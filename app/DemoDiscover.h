#pragma once
// The discover page's demo data on the stand-in: works with real covers filed under four topics, the
// three banners (a page, a template, a work), and avatars for the people strip. The pictures are
// drawn here and served by the stand-in at "/img/demo/cover-*.jpg", "banner-*.jpg" and "topic-*.jpg".
#include <OrchidLocal.h>

#include <cstdint>
#include <vector>

namespace DemoDiscover {

// `authors`: users (IDs) whose published works fill the discover list; at least one.
void seed(orchid::OrchidLocal& server, const std::vector<int64_t>& authors);

} // namespace DemoDiscover
