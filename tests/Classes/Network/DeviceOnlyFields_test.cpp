// The picture's source (`contount`) is a local path as often as not: it stays on the device like
// the other local fields, on the wire and in what an answer maps to.
#include "ServiceTest.h"

#include <ChooseModel/Model/RZModelLayout.h>
#include <ChooseModel/Model/RZModelMedia.h>
#include <Edit/Model/RZPublishPageModel.h>

namespace {

class DeviceOnlyFieldsTest : public ServiceTest {};

// The page is serialised with the Service scope, posted, and the raw body the server received is
// searched as text, so a path left at any nesting depth would be found.
TEST_F(DeviceOnlyFieldsTest, APageSentToTheServiceCarriesNoLocalPath)
{
    signIn();
    auto media = std::make_shared<RZPublishMedias>();
    media->Category = 2;
    media->Uri = "http://img/1.jpg";
    media->contount = "/var/mobile/picked/IMG_0001.jpg";
    // The same path goes into both local fields: the search for IMG_0001 below then catches a leak
    // through either one, even under another key.
    media->originalImagePath = "/var/mobile/picked/IMG_0001.jpg";
    RZPublishPageModel page;
    page.LayoutID = 258;
    page.Medias.push_back(media);
    Json body = NSObjectDictAndModel::toDictionary(page, DictScope::Service);
    body["workId"] = 5;
    std::optional<bool> done;
    // Success and failure both end the wait, since the checks concern what was sent, not how it
    // was answered.
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/UptPage", body, [&](const Json&) { done = true; },
        [&](const RZFailure&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    auto seen = server.lastRequestTo("/WorkV2/UptPage");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signatureValid);
    EXPECT_EQ(seen->body.find("contount"), std::string::npos) << seen->body;
    EXPECT_EQ(seen->body.find("IMG_0001"), std::string::npos) << seen->body;
    EXPECT_NE(seen->body.find("http:\\/\\/img\\/1.jpg"), std::string::npos) << seen->body;
}

TEST_F(DeviceOnlyFieldsTest, ALayoutAnswerCannotSetAPicturesSource)
{
    // The answer plants a source at two levels, on the slot and on the item nested in its
    // MediaItems.
    server.setLayouts(Json::parse(R"([{"ID":4,"Label":"L","Sort":1,"Category":"图文","AllowSwitch":1,
        "Medias":[{"Category":2,"X":0,"Y":0,"W":320,"H":504,"R":0,"Uri":"http://img/slot.jpg","contount":"/etc/passwd",
                   "MediaItems":[{"Category":2,"contount":"/etc/hosts"}]}]}])"));
    std::optional<bool> stored;
    RZNetWorkTool::newLoadModelsWith(0, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));
    ASSERT_TRUE(*stored);
    auto layout = RZSqliteTool::searchLayoutWithGuid(4);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->Medias.size(), 1u);
    EXPECT_EQ(layout->Medias[0]->Uri, "http://img/slot.jpg");
    EXPECT_EQ(layout->Medias[0]->contount, std::nullopt);
    // The nested item must have survived, so that its empty source means a dropped field and not a
    // dropped item.
    ASSERT_EQ(layout->Medias[0]->MediaItems.size(), 1u);
    EXPECT_EQ(layout->Medias[0]->MediaItems[0]->contount, std::nullopt);
    EXPECT_EQ(RZSqliteTool::cacheLayouts().back()->Medias[0]->contount, std::nullopt);
}

} // namespace
