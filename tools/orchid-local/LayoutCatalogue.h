#pragma once
// The stand-in's layout catalogue: the template pages it seeds, one or more for every element
// category the app knows, filed under the categories of Resources/LayoutCategories.json (the list
// the chooser's category bar is made from), and the pictures they name (thumbnails drawn from
// their slots, mask, panorama, map, video and button pictures), served below "/layouts/".
#include "Service.h"

namespace orchid {

// The category names of Resources/LayoutCategories.json, in order ("纯文字", "单图", ...), and the
// name of the chooser bar's first entry, which shows every layout ("全部", not a category).
const std::vector<std::string>& layoutCategories();
const std::string& allLayoutsTitle();

// The seeded layouts in the service's layout JSON, sorted by "Sort". Picture addresses are paths
// below the stand-in ("/layouts/thumb/257.png"); layoutsAsServed() makes them whole addresses.
Json catalogueLayouts();

// The layouts as the catalogue call answers them: every text value starting with "/layouts/"
// (thumbnails, slot and item pictures) becomes `base` + that path. Other values stay as they are.
Json layoutsAsServed(const Json& layouts, const std::string& base);

// The PNG bytes served at "/layouts/<name>" ("thumb/<ID>.png" for a seeded layout, or one of the
// pictures the slots name), or nullopt.
std::optional<std::string> layoutPicture(const std::string& name);

const RouteTable& layoutPictureRoutes();

} // namespace orchid
