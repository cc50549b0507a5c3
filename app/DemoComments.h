#pragma once
// The demo data's comments: a few comments and an answer on the published works of the users the
// demo account follows, so the comments screen has something to list.
#include <OrchidLocal.h>

namespace DemoComments {

// Adds them to a freshly seeded stand-in (its works and users already made).
void seed(orchid::OrchidLocal& server);

} // namespace DemoComments
