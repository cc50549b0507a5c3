// The stand-in's layout catalogue as the app receives and stores it: every element category, the
// categories of the shared list, real pictures behind every address, and the strip's layouts
// asked for once when the store has none.
#include "Classes/Network/ServiceTest.h"

#include <Edit/Model/RZLayoutSwitch.h>
#include <Edit/View/EditCellViews/EditMainViewDelegate.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Foundation/NSBundle.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>

#include <LayoutCatalogue.h>

#include <fstream>
#include <set>

namespace {

// Loads the catalogue over HTTP into the local store, then checks it by reading the store back and
// fetching the pictures it names. The tests that need a filled store call loadCatalogue first; the
// two about the strip leave it out, because they watch the request being made.
class LayoutCatalogueTest : public ServiceTest {
protected:
    // Waits up to 15 seconds for the callback. The optional keeps "no answer yet" apart from
    // "answered false", and a timeout comes out as false, so callers can assert on the result.
    bool loadCatalogue()
    {
        std::optional<bool> stored;
        RZNetWorkTool::newLoadModelsWith(0, [&](bool ok) { stored = ok; });
        EXPECT_TRUE(runUntil([&] { return stored.has_value(); }, 15));
        return stored.value_or(false);
    }
    // The picture at an address the catalogue names, fetched over HTTP and decoded.
    std::shared_ptr<UIImage> fetchPicture(const std::string& url)
    {
        // Failures are recorded here without ending the test, and the caller gets a null pointer,
        // so it must check the result before reading size or pixels.
        std::optional<HTTPResult> result;
        HTTPRequest request;
        request.url = url;
        HTTPClient::send(request, [&](const HTTPResult& r) { result = r; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 15)) << url;
        // Covers three outcomes at once: no answer in time, a transport error and a status outside
        // the success range. After this the response body can be read.
        if (!result || result->errorUnlessSuccessStatus()) {
            ADD_FAILURE() << url << " was not served";
            return nullptr;
        }
        auto image = UIImage::imageWithData(result->response->body);
        EXPECT_TRUE(image) << url << " is not a picture";
        return image;
    }
    static Json sharedCategories()
    {
        auto path = NSBundle::mainBundle()->pathForResource("LayoutCategories", "json");
        EXPECT_TRUE(path) << "the category list is a bundle resource";
        std::ifstream in(path.value_or(""));
        // Parsing runs with exceptions off, so a missing or broken file gives a discarded value
        // that fails the comparison in the test instead of throwing.
        return Json::parse(in, nullptr, false);
    }
    // Drops the top byte and keeps the colour: a pixel of 0xFFC4D0E2 reads as 0xC4D0E2.
    static uint32_t rgb(const std::shared_ptr<UIImage>& image, size_t x, size_t y) { return image->CGImage()->pixelAt(x, y) & 0xFFFFFF; }
    // Alpha sits in the top byte, so shifting by 24 turns 0xFFC4D0E2 into 255.
    static uint32_t alpha(const std::shared_ptr<UIImage>& image, size_t x, size_t y) { return image->CGImage()->pixelAt(x, y) >> 24; }
};

TEST_F(LayoutCatalogueTest, EveryCategoryOfTheSharedListHasLayoutsAndEveryElementKindIsThere)
{
    ASSERT_TRUE(loadCatalogue());
    auto all = RZSqliteTool::cacheLayouts();
    // Comparing with the seed's own count shows that no layout was lost between the server's
    // answer and the store.
    ASSERT_EQ(all.size(), orchid::catalogueLayouts().size());

    Json file = sharedCategories();
    EXPECT_EQ(file, Json::parse(R"(["纯文字","单图","二三图","多图"])")) << "the chooser's bar after \"全部\" and the gallery's sections";
    std::vector<std::string> listed;
    for (const auto& n : file)
        listed.push_back(n.get<std::string>());
    // Both sides are vectors, so the order of the categories has to match too.
    EXPECT_EQ(orchid::layoutCategories(), listed) << "the seed reads the same list";
    std::set<std::string> names(listed.begin(), listed.end());
    for (const auto& name : names)
        EXPECT_FALSE(RZSqliteTool::cacheLayoutsWith(name).empty()) << name << " has no layout";

    std::set<int64_t> kinds;
    for (const auto& l : all) {
        // The category is optional and is dereferenced on the next line, so an unset one has to
        // stop the test here.
        ASSERT_TRUE(l->Category);
        EXPECT_TRUE(names.count(*l->Category)) << "layout " << l->ID << " is filed under " << *l->Category;
        EXPECT_FALSE(l->Medias.empty());
        for (const auto& slot : l->Medias)
            kinds.insert(slot->Category);
    }
    // Checks one way: each kind named here must occur in some slot, while a further kind in the
    // catalogue would pass unnoticed.
    for (int64_t kind : { 1, 2, 3, 5, 6, 7, 8, 9, 11, 56, 57, 58, 60, 100 })
        EXPECT_TRUE(kinds.count(kind)) << "no slot of category " << kind;

    auto switchable = RZSqliteTool::cacheLayoutsAllowSwitch();
    EXPECT_FALSE(switchable.empty());
    // Strictly fewer, so the filter on AllowSwitch must leave out at least one layout.
    EXPECT_LT(switchable.size(), all.size()) << "sign-up, map and video pages are not offered on the strip";
}

TEST_F(LayoutCatalogueTest, PhotoPagesMultiPicturesAndSpecialMasksHaveTheirLayouts)
{
    ASSERT_TRUE(loadCatalogue());
    auto photo = RZSqliteTool::searchLayoutWithGuid(257);
    ASSERT_TRUE(photo);
    // The size must be exactly one before the first slot is read.
    ASSERT_EQ(photo->Medias.size(), 1u) << "one full-page picture";
    EXPECT_EQ(photo->Medias[0]->Category, 2);
    EXPECT_EQ(photo->Medias[0]->X, 0);
    EXPECT_EQ(photo->Medias[0]->Y, 0);
    EXPECT_EQ(photo->Medias[0]->W, 320);
    EXPECT_EQ(photo->Medias[0]->H, 504);

    // Both flags are gathered over the whole catalogue; one fitting layout is enough for each.
    bool multiWithItems = false;
    bool sharedGroup = false;
    for (const auto& l : RZSqliteTool::cacheLayouts()) {
        // Made anew for each layout, because a group number ties slots together within one layout.
        // Group 0 is treated as no group and skipped.
        std::map<int64_t, int> specialMasks; // group -> special masks
        std::set<int64_t> pictureGroups;
        for (const auto& slot : l->Medias) {
            if (slot->Category == 8 && slot->MediaItems.size() >= 2)
                multiWithItems = true;
            if ((slot->Category == 57 || slot->Category == 60) && slot->SpecialMask == true && slot->MediaGroup != 0)
                ++specialMasks[slot->MediaGroup];
            if (slot->Category == 2 && slot->MediaGroup != 0)
                pictureGroups.insert(slot->MediaGroup);
        }
        // Runs after all slots are seen, so it does not matter whether the picture or its masks
        // come first. A picture in group 3 with a 57 and a 60 mask in group 3 counts two masks and
        // sets the flag.
        for (const auto& [group, count] : specialMasks)
            if (count >= 2 && pictureGroups.count(group))
                sharedGroup = true;
    }
    EXPECT_TRUE(multiWithItems);
    EXPECT_TRUE(sharedGroup) << "a picture and two special masks of its group";
}

TEST_F(LayoutCatalogueTest, ThumbnailsAndSlotPicturesAreRealPicturesTheStandInServes)
{
    ASSERT_TRUE(loadCatalogue());
    // A set, so an address used by several slots is fetched once.
    std::set<std::string> slotPictures;
    for (const auto& l : RZSqliteTool::cacheLayouts()) {
        ASSERT_TRUE(l->Thumbnail);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: the address must point at this test's server.
        EXPECT_EQ(l->Thumbnail->rfind(server.baseURL() + "/layouts/", 0), 0u) << *l->Thumbnail;
        auto thumb = fetchPicture(*l->Thumbnail);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->size().width, 160);
        EXPECT_EQ(thumb->size().height, 252);
        for (const auto& slot : l->Medias)
            if (slot->Uri)
                slotPictures.insert(*slot->Uri);
    }
    // The full-page picture's thumbnail is the picture's colour all over, its edge a shade darker.
    auto photo = fetchPicture(server.baseURL() + "/layouts/thumb/257.png");
    ASSERT_TRUE(photo);
    EXPECT_EQ(rgb(photo, 40, 200), 0xC4D0E2u);
    EXPECT_EQ(rgb(photo, 0, 0), 0x8C9CB8u);

    // Without a lower bound the loop below would pass on an empty set and prove nothing.
    EXPECT_GE(slotPictures.size(), 6u);
    for (const auto& url : slotPictures)
        EXPECT_TRUE(fetchPicture(url)) << url;

    auto round = fetchPicture(server.baseURL() + "/layouts/mask/round.png");
    ASSERT_TRUE(round);
    EXPECT_EQ(alpha(round, 140, 190), 255u) << "the picture shows inside the mask";
    EXPECT_EQ(alpha(round, 2, 2), 0u) << "and is clipped outside it";
    auto panorama = fetchPicture(server.baseURL() + "/layouts/pic/panorama.png");
    ASSERT_TRUE(panorama);
    EXPECT_EQ(panorama->size().width, 2000);
    EXPECT_EQ(panorama->size().height, 1000);

    // Sent by hand, because fetchPicture would record a failure for an address that is meant to be
    // absent. A 404 still arrives with a response, so its status can be read.
    std::optional<HTTPResult> missing;
    HTTPRequest request;
    request.url = server.baseURL() + "/layouts/thumb/999.png";
    HTTPClient::send(request, [&](const HTTPResult& r) { missing = r; });
    ASSERT_TRUE(runUntil([&] { return missing.has_value(); }, 15));
    ASSERT_TRUE(missing->response);
    EXPECT_EQ(missing->response->statusCode, 404);
}

// Overrides nothing, so the canvases run on the delegate's default behaviour.
struct SilentEditor : EditMainViewDelegate {};

// Runs each stored layout through both ways a page can come to use it, from the chooser and by
// switching an existing page, and builds a canvas for each result.
TEST_F(LayoutCatalogueTest, PagesMadeOnEveryLayoutAreBuiltOnTheCatalogueLayout)
{
    ASSERT_TRUE(loadCatalogue());
    UIScreen::configure(CGSizeMake(375, 667), 2);
    auto editor = std::make_shared<SilentEditor>();
    // Hands the page over last, once the delegate, index and IDs are in place. The layout and
    // element views can be read as soon as this returns.
    auto build = [&](const std::shared_ptr<RZPublishPageModel>& page) {
        auto canvas = RZEditMainView::initWithFrame(CGRectMake(0, 0, 297, 560));
        canvas->delegate = editor;
        canvas->setIndex(0);
        canvas->workID = 5001;
        canvas->themeId = 1;
        canvas->setOldPage(page);
        return canvas;
    };
    RZLayoutSwitch sw;
    for (const auto& layout : RZSqliteTool::cacheLayouts()) {
        // A chooser page and a photo page switched onto the layout.
        auto chosen = RZLayoutSwitch::chooserPageForLayout(*layout).page;
        RZPublishModel work;
        auto photo = std::make_shared<RZPublishPageModel>();
        // The page starts on 257, or on 201 when 257 is the target, so every switch is a real
        // change of layout.
        photo->LayoutID = layout->ID == 257 ? 201 : 257;
        auto picture = std::make_shared<RZPublishMedias>();
        picture->ID = 900001;
        picture->Category = 2;
        picture->OriginalImage = server.baseURL() + "/layouts/pic/sample.png";
        photo->Medias.push_back(picture);
        work.Pages.push_back(photo);
        auto out = sw.switchLayoutWithPage(work, photo, layout, 0, {});
        // Form::None would mean that no switch took place, and switchLayoutPage would then not be
        // worth checking.
        ASSERT_NE(out.form, RZLayoutSwitchOutcome::Form::None) << layout->ID;
        // The list holds the chooser page and the page the switch has just made, and both must
        // pass the same checks.
        for (const auto& page : { chosen, sw.switchLayoutPage }) {
            auto canvas = build(page);
            ASSERT_TRUE(canvas->layout);
            EXPECT_EQ(canvas->layout->Thumbnail, layout->Thumbnail) << "layout " << layout->ID << " is used, not a rebuilt one";
            // Views and slots are paired by index, so the counts must agree before the loop, and a
            // slot may not leave a gap.
            ASSERT_EQ(canvas->editViews.size(), layout->Medias.size()) << layout->ID;
            for (size_t i = 0; i < canvas->editViews.size(); ++i) {
                ASSERT_TRUE(canvas->editViews[i]) << "layout " << layout->ID << " slot " << i << " makes an element";
                EXPECT_EQ(canvas->editViews[i]->media()->Category, layout->Medias[i]->Category);
            }
            if (layout->ID == 202) {
                ASSERT_FALSE(canvas->imageItems.empty());
                EXPECT_EQ(canvas->maskUrlOf(*canvas->imageItems[0]), server.baseURL() + "/layouts/mask/diamond.png")
                    << "the later special mask of the picture's group";
            }
        }
        // One switch object serves the whole loop and every photo page uses picture ID 900001, so
        // its memory is cleared before the next layout.
        sw.clearPictureMemory();
    }
    // The condition is never true, so this simply runs the loop for the full 0.3 seconds.
    runUntil([] { return false; }, 0.3); // picture loads the canvases started
    UIScreen::resetToDefault();
}

TEST_F(LayoutCatalogueTest, TheStripAsksOnceWhenNothingIsStoredAndReloadsWhenTheLayoutsArrive)
{
    RZLayoutSwitch sw;
    int reloads = 0;
    sw.onLayoutsLoaded = [&] { ++reloads; };
    // Nothing was loaded beforehand, so the first call finds an empty store and starts the
    // request. The second call comes before the answer and must not start another.
    EXPECT_TRUE(sw.layouts().empty());
    EXPECT_TRUE(sw.layouts().empty());
    ASSERT_TRUE(waitForRequests("/Layout/GetList"));
    runUntil([&] { return reloads > 0; }, 5);

    EXPECT_EQ(server.requestsTo("/Layout/GetList").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("/Layout/GetList")->param("count"), "10");
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(sw.layouts().empty());
    // The strip offers the switchable layouts and not the whole catalogue.
    EXPECT_EQ(sw.layouts().size(), RZSqliteTool::cacheLayoutsAllowSwitch().size());
    // Counted again because layouts() has been called twice more since the last count.
    EXPECT_EQ(server.requestsTo("/Layout/GetList").size(), 1u);
}

TEST_F(LayoutCatalogueTest, AFailingCatalogueCallIsAskedOnceGivesAnEmptyStripAndLosesNothingStored)
{
    signIn();
    // AllowSwitch is 0, so the strip stays empty and still asks the server, while the store holds
    // one layout that the failed call could damage.
    ASSERT_TRUE(RZSqliteTool::saveLayouts(Json::parse(R"({"ID":104,"Sort":1,"Category":"纯文字","AllowSwitch":0,"Medias":[{"Category":11}]})")));
    RZPublishModel work;
    work.ID = 5123;
    work.Name = "留着";
    auto page = std::make_shared<RZPublishPageModel>();
    page->ID = 70001;
    page->LayoutID = 104;
    work.Pages.push_back(page);
    // A stored work built on layout 104, read back at the end to show that the failure leaves
    // works alone as well.
    ASSERT_TRUE(RZSqliteTool::savePublish(work));

    server.failNext("/Layout/GetList", orchid::Fault::code(500));
    RZLayoutSwitch sw;
    int reloads = 0;
    sw.onLayoutsLoaded = [&] { ++reloads; };
    EXPECT_TRUE(sw.layouts().empty());
    ASSERT_TRUE(waitForRequests("/Layout/GetList"));
    // Asks again after the request has gone out; an empty strip must not lead to a retry.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sw.layouts().empty());
    // Waits the full 0.2 seconds so that a late second request or reload would show up in the
    // counts below.
    runUntil([] { return false; }, 0.2);

    EXPECT_EQ(server.requestsTo("/Layout/GetList").size(), 1u) << "one request for the editor's life";
    EXPECT_EQ(reloads, 0);
    ASSERT_EQ(RZSqliteTool::cacheLayouts().size(), 1u) << "the stored catalogue stays";
    EXPECT_EQ(RZSqliteTool::cacheLayouts()[0]->ID, 104);
    auto stored = RZSqliteTool::searchPublishWithID(5123);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Pages.size(), 1u);
    EXPECT_EQ(stored->Pages[0]->LayoutID, 104);
}

} // namespace
