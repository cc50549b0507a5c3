#pragma once
// The demo data's messages: system notices on the main service, and interaction messages of the
// three kinds (a like, a comment, a reply) waiting for the demo account on the message service, each
// matching a like or comment the stand-in holds, so the likers and comments they open list them.
#include <OrchidLocal.h>

namespace DemoMessages {

// Adds them to a freshly seeded stand-in (its users and works already made).
void seed(orchid::OrchidLocal& server);

} // namespace DemoMessages
