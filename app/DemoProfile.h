#pragma once
// The demo data of the own profile page: the demo account's published works of every visibility
// but "everyone" (only me, friends, with a password), made on different days so the day column
// shows, one of them made by the first edition (the editor's download refuses it), and one more
// draft beside the account's first one.
#include <OrchidLocal.h>

#include <cstdint>
#include <string>

namespace DemoProfile {

// Seeds a store that DemoService has just filled with its users and works.
void seed(orchid::OrchidLocal& server, int64_t userId, const std::string& token);

} // namespace DemoProfile
