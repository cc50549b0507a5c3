// The main job's pictures are the same on every run: `folio --headless` is played twice, each time
// in a fresh sandbox, and every screenshot of the first run is compared pixel for pixel with the
// second's.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/Json.h>
#include <Foundation/NSData.h>

#include <ctime>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kShots = { "01-onboarding", "02-home", "03-sign-in", "04-profile", "05-photo-picker", "06-album-list", "07-camera",
    "08-style-step", "09-theme-preview", "10-creating", "11-editor", "12-page-menu", "13-add-menu", "14-layout-strip", "15-text-panel", "16-style-panel",
    "17-music-chooser", "18-music-search", "19-music-no-results", "20-link-button-editor", "21-position-chooser", "22-signup-form-editor",
    "23-signup-button-chooser", "24-video-address-entry", "25-video-tip", "26-page-sorter", "27-layout-chooser", "33-share-page",
    "34-share-sheet", "36-elements-texts", "37-elements-picture", "38-filter-panel", "39-elements-multi-picture", "40-elements-replaceable",
    "41-elements-map", "42-elements-video", "43-elements-signup", "44-elements-panorama",
    "80-discover", "81-discover-next-banner", "82-discover-works", "90-topic-page", "91-all-topics", "92-more-people", "93-search",
    "60-comments", "61-report", "100-onboarding-page-3", "101-onboarding-last-page", "102-account-sign-in", "103-account-typed", "110-profile-works", "111-profile-drafts", "112-profile-other",
    "140-messages", "141-notifications", "144-notifications-off", "120-settings", "121-change-password", "130-about", "133-feedback",
    "125-signed-out-home", "screen-final" };
// Not compared: the crop screen and multi-picture editor (uploads in flight), the preview, visibility
// screen and viewer (the page shows the stand-in's port), the QR code (it encodes the port), and the
// help pages and the own-work viewer (their pages show the stand-in's port).

class RepeatableScreenshotsTest : public FolioTest {
protected:
    // Plays the main job headless into `folder` (in `home` when given); returns its exit status
    // (its output goes to a log).
    int play(const std::filesystem::path& folder, const std::filesystem::path& home = {})
    {
        const std::string log = (folder.string() + ".log");
        std::string command = std::string("'") + FOLIO_EXECUTABLE + "' --headless --screenshots='" + folder.string() + "'";
        if (!home.empty())
            command += " --home='" + home.string() + "'";
        command += " > '" + log + "' 2>&1";
        int status = std::system(command.c_str());
        if (status != 0)
            if (auto text = NSData::dataWithContentsOfFile(log))
                ADD_FAILURE() << *text;
        return status;
    }
    static CGImageRef load(const std::filesystem::path& file)
    {
        auto bytes = NSData::dataWithContentsOfFile(file.string());
        return bytes ? CGImageCreateWithData(*bytes) : nullptr;
    }
};

// Where two pictures differ: the number of pixels and the box around them ("" when equal).
std::string difference(const CGImageRef& a, const CGImageRef& b)
{
    if (CGImageGetWidth(a) != CGImageGetWidth(b) || CGImageGetHeight(a) != CGImageGetHeight(b))
        return "different sizes";
    size_t count = 0, x0 = SIZE_MAX, y0 = SIZE_MAX, x1 = 0, y1 = 0;
    for (size_t y = 0; y < CGImageGetHeight(a); ++y)
        for (size_t x = 0; x < CGImageGetWidth(a); ++x)
            if (a->pixelAt(x, y) != b->pixelAt(x, y)) {
                ++count;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (count == 0)
        return {};
    std::ostringstream out;
    out << count << " pixels differ between (" << x0 << ", " << y0 << ") and (" << x1 << ", " << y1 << ")";
    return out.str();
}

} // namespace

TEST_F(RepeatableScreenshotsTest, TwoRunsGiveTheSamePictures)
{
    const auto first = tempDir / "first", second = tempDir / "second";
    ASSERT_EQ(play(first), 0);
    ASSERT_EQ(play(second), 0);
    for (const auto& name : kShots) {
        SCOPED_TRACE(name);
        auto a = load(first / (name + ".png"));
        auto b = load(second / (name + ".png"));
        ASSERT_TRUE(a && b) << "not written by both runs";
        EXPECT_EQ(CGImageGetWidth(a), 750u);
        EXPECT_EQ(CGImageGetHeight(a), 1334u);
        EXPECT_EQ(difference(a, b), "");
    }
}

TEST_F(RepeatableScreenshotsTest, AKeptHomeKeepsRealDates)
{
    // Only a fresh sandbox gets the pinned moment: what the play stores in a kept home (the
    // sign-in date among it) must still hold when the app is started again with that home.
    const auto home = tempDir / "kept";
    ASSERT_EQ(play(tempDir / "shots", home), 0);
    auto text = NSData::dataWithContentsOfFile((home / "Library" / "Preferences" / "com.orchid.folio.json").string());
    ASSERT_TRUE(text);
    auto defaults = JSON::parse(*text);
    ASSERT_TRUE(defaults && defaults->is_object());
    const Json* values = JSON::dictionary(*defaults, "values");
    ASSERT_TRUE(values);
    ASSERT_TRUE(values->contains("oldLoginDate"));
    const double signedInAt = (*values)["oldLoginDate"].get<double>();
    EXPECT_NEAR(signedInAt, double(std::time(nullptr)), 600);
}
