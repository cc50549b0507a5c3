#pragma once
// The design scale: how page design units (a 320 x 568 page at 0.793 of the screen) become screen
// points. One function for the editor and every element view, so a page and its elements always
// agree. `prectent` scales X, Y and H (from the screen height), `prectentW` scales W (from the width).
//
// Which models use which factors is configuration (DesignScale.json in the bundle): a model may name
// fixed factors, or "screen" for the screen-derived ones. Every model the profile does not name, and
// every model when the profile is missing or unreadable, takes the screen-derived factors
// 0.793 x height / 568 and 0.793 x width / 320, so a new phone is scaled by its own screen.
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct RZDesignScale {
    double prectent = 0.793;
    double prectentW = 0.793;

    // A model's entry: fixed factors, or nullopt for the screen-derived ones.
    using Profile = std::map<std::string, std::optional<RZDesignScale>>;

    // The profile built in: "iPhone7,2" and "iPhone7,1" scale by their screen.
    static Profile builtInProfile();
    // Reads a profile text ({"models": {"iPhone7,2": "screen", "X": {"prectent": a, "prectentW": b}}}).
    // nullopt when the text is not such a profile (the caller then keeps the built-in one).
    static std::optional<Profile> parseProfile(std::string_view text);
    // The bundle's DesignScale.json, else the built-in profile (a broken file is logged).
    static Profile bundleProfile();

    // The factors for a model (compared as exact text) on a screen of width x height points.
    static RZDesignScale forDevice(const std::string& model, double width, double height, const Profile& profile);
    // The factors of this device: its model and the main screen's bounds, with the bundle's profile.
    static RZDesignScale current();
};
