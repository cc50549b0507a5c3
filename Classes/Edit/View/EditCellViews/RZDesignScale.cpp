/*
 * Works out the two factors that turn page units into screen points. current() takes the device
 * model and screen size, bundleProfile() supplies the table of models, and forDevice() picks a
 * fixed entry or computes the factors from the screen. A table that fails any check is dropped
 * whole in favour of the built-in one, so layout gets usable factors either way.
 */
#include <Edit/View/EditCellViews/RZDesignScale.h>

#include <Foundation/Device.h>
#include <Foundation/Json.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <UIKit/UIScreen.h>

#include <cmath>

RZDesignScale::Profile RZDesignScale::builtInProfile()
{
    return { { "iPhone7,2", std::nullopt }, { "iPhone7,1", std::nullopt } };
}

// One bad entry rejects the whole text, so a caller does not get a table with some models silently
// dropped. A string other than "screen" is a bad entry too, as it fails the object check.
std::optional<RZDesignScale::Profile> RZDesignScale::parseProfile(std::string_view text)
{
    auto json = JSON::parse(text);
    if (!json || !json->is_object() || !json->contains("models") || !(*json)["models"].is_object())
        return std::nullopt;
    Profile profile;
    for (auto it = (*json)["models"].begin(); it != (*json)["models"].end(); ++it) {
        const Json& v = it.value();
        if (v.is_string() && v.get<std::string>() == "screen") {
            profile[it.key()] = std::nullopt;
            continue;
        }
        if (!v.is_object() || !v.contains("prectent") || !v.contains("prectentW") || !v["prectent"].is_number()
            || !v["prectentW"].is_number())
            return std::nullopt;
        RZDesignScale s { v["prectent"].get<double>(), v["prectentW"].get<double>() };
        // A zero, negative or endless factor would lay every element out at no size or nowhere.
        if (!(s.prectent > 0) || !(s.prectentW > 0) || !std::isfinite(s.prectent) || !std::isfinite(s.prectentW))
            return std::nullopt;
        profile[it.key()] = s;
    }
    return profile;
}

RZDesignScale::Profile RZDesignScale::bundleProfile()
{
    // A missing file is a normal case and falls back without a log line; a file that is present
    // but unreadable or malformed is logged.
    auto path = NSBundle::mainBundle()->pathForResource("DesignScale", "json");
    if (!path)
        return builtInProfile();
    auto text = NSData::dataWithContentsOfFile(*path);
    auto profile = text ? parseProfile(*text) : std::nullopt;
    if (!profile) {
        Log::warning("DesignScale.json is not a device profile; using the built-in one");
        return builtInProfile();
    }
    return *profile;
}

RZDesignScale RZDesignScale::forDevice(const std::string& model, double width, double height, const Profile& profile)
{
    auto it = profile.find(model);
    if (it != profile.end() && it->second)
        return *it->second;
    // A 375 x 667 screen gives about 0.931 for `prectent` and 0.929 for `prectentW`; a 320 x 568
    // screen gives 0.793 for both.
    return { 0.793 * height / 568.0, 0.793 * width / 320.0 };
}

RZDesignScale RZDesignScale::current()
{
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return forDevice(Device::current().model, screen.width, screen.height, bundleProfile());
}
