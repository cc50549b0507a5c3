#pragma once
// The demo data of the discover pages' topics and people: three topics with their pictures and the
// published demo works filed under them, two event topics for the share page's picker (one start
// time sent as a millisecond count, one as an ISO text), and six more people with avatars,
// introductions and works of their own for the recommended people and search.
#include <OrchidLocal.h>

namespace DemoTopics {

// Seeds a store that DemoService has just filled with its users and works.
void seed(orchid::OrchidLocal& server);

} // namespace DemoTopics
