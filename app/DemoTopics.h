#pragma once
// The demo data of the topic pages, the event-topic picker and the recommended people: six more
// people with avatars, introductions and works of their own, filed with the published demo works
// under the topics "春游", "萌宠" and "美食" (those the discover page seeds, else added with pictures of
// their own), and two event topics for the share page's picker (one start time sent as a
// millisecond count, one as an ISO text).
#include <OrchidLocal.h>

namespace DemoTopics {

// Seeds a store that DemoService has just filled with its users and works.
void seed(orchid::OrchidLocal& server);

} // namespace DemoTopics
