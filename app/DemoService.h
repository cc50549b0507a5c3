#pragma once
// The local Orchid stand-in with demo data, for running the app on this machine: a few users (the
// demo account "folio" / "folio123" among them), their works (some published, some drafts), follows
// and messages, on top of the stand-in's own layouts, themes and music. The demo account's draft
// "元素一览" has one page per element family (texts, picture with a round mask, multi-picture,
// replaceable picture, map, video, sign-up and form, panorama), each on a catalogue layout of its own
// (IDs 9101 to 9108), with pictures the stand-in serves.
#include <OrchidLocal.h>

#include <string>

namespace DemoService {

struct Account {
    std::string username = "folio";
    std::string password = "folio123";
};
const Account& demoAccount();

// Starts `server` on a loopback port (the one it used last when its store is kept and that port is
// free) and fills it when its store was empty; false when it cannot listen.
bool start(orchid::OrchidLocal& server);

} // namespace DemoService
