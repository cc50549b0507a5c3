// The failure roads of the sync, the preview and the sorter's close, as one table: what the user
// sees, and what is kept for the next try. Each road runs again without the fault afterwards, and
// the per-user database then equals the stand-in: nothing was half-merged, nothing stored was lost.
#include "SyncTestSupport.h"

using namespace edit_sync_test;

namespace {

class SyncFailureTest : public SyncTest {
public:
    // The table's steps reach the fixture through a reference.
    using SyncTest::pendingFile;
    using SyncTest::serviceWork;
    using SyncTest::sync;
    using SyncTest::work;
    using ServiceTest::server;

protected:
    // The HUD shows an error status (the roads end there).
    static bool failedShown() { return ProgressHUD::isVisible() && ProgressHUD::mode() == HUDMode::CustomView; }
};

// Names the entry point a row goes through. Single syncs page 0 alone, so its rows place their
// edit there; the other two run the batch and may edit any page.
enum class Road { Single, Preview, SorterClose };

struct Outcome {
    bool ended = false;       // the road's own success (preview opened, sorter closed, page sent)
    bool closingRan = false;  // the sorter's closing block ran
};

TEST_F(SyncFailureTest, EveryFailureShowsItsTextAndKeepsWhatTheNextTryNeeds)
{
    struct Case {
        const char* name;
        Road road;
        std::function<void(SyncFailureTest&)> arrange; // edits and the fault
        std::optional<std::string> seen;               // the HUD's text afterwards (nullopt: nothing shown)
        std::function<void(SyncFailureTest&)> kept;    // what survives
    };
    // arrange runs on a new work of three pages before it is saved, and kept runs once the failed
    // try has settled. A row therefore describes one failure from start to finish and relies on no
    // other row.
    const std::vector<Case> cases = {
        { "UptPage answers code 500", Road::Preview,
            [](SyncFailureTest& t) {
                t.work->Pages[0]->Medias[0]->X = 33;
                t.server.failNext("/WorkV2/UptPage", orchid::Fault::code(500));
            },
            "出错啦",
            [](SyncFailureTest& t) {
                EXPECT_FALSE(t.work->Pages[0]->upDating);
                EXPECT_EQ(RZPageSync::changedMedias(*t.work->Pages[0]).size(), 1u) << "the edit is sent again";
                // The work starts at version 0 and one page was posted, so 1 is used up although
                // the post failed. It is not handed back; the next try takes 2.
                EXPECT_EQ(t.sync->workVer(), 1) << "the raised version stays raised";
                EXPECT_EQ(RZSqliteTool::searchWorkVerWith(t.work->ID), 1);
                EXPECT_EQ(t.serviceWork()["Pages"][0]["Medias"][0]["X"], 0) << "the service holds the old page";
                EXPECT_TRUE(t.server.requestsTo("/WorkV2/Publish").empty());
            } },
        { "UptPage answers fewer Medias than posted", Road::Preview,
            [](SyncFailureTest& t) {
                t.work->Pages[0]->Medias[0]->X = 33;
                t.work->Pages[0]->Medias.push_back(newText("短"));
                // Two elements are posted but the answer lists one. Merged by position, 4242 would
                // land on the picture and the text would be left without an ID, so the counts have
                // to agree before anything is written.
                Json data = { { "ID", t.work->Pages[0]->ID }, { "Medias", Json::array({ { { "ID", 4242 } } }) } };
                t.server.failNext("/WorkV2/UptPage", orchid::Fault::body(JSON::write(Json { { "code", 200 }, { "message", "ok" }, { "data", data } })));
            },
            "出错啦",
            [](SyncFailureTest& t) {
                const auto& medias = t.work->Pages[0]->Medias;
                EXPECT_NE(medias[0]->ID, 4242) << "nothing of the short answer is merged";
                EXPECT_EQ(medias[1]->ID, 0);
                EXPECT_TRUE(medias[1]->needUpdate);
                EXPECT_EQ(RZPageSync::changedMedias(*t.work->Pages[0]).size(), 2u);
            } },
        { "UptPage answers text that is not JSON", Road::Single,
            [](SyncFailureTest& t) {
                t.work->Pages[0]->Medias.push_back(newText("坏"));
                t.server.failNext("/WorkV2/UptPage", orchid::Fault::body("<html>502 Bad Gateway</html>"));
            },
            std::nullopt,
            [](SyncFailureTest& t) {
                EXPECT_EQ(t.work->Pages[0]->Medias[1]->ID, 0);
                // One element is changed, the new text with ID 0; the stored picture still matches
                // its hash.
                EXPECT_EQ(RZPageSync::changedMedias(*t.work->Pages[0]).size(), 1u) << "the page stays dirty";
                auto stored = RZSqliteTool::searchPublishWithID(t.work->ID);
                ASSERT_TRUE(stored);
                EXPECT_EQ(stored->Pages[0]->Medias.size(), 2u) << "the stored work keeps the text";
            } },
        { "UptPage answers without data", Road::Single,
            [](SyncFailureTest& t) {
                t.work->Pages[0]->Medias[0]->Y = 9;
                // Code 200 alone does not make a success. Without data there is nothing to merge,
                // so the element keeps its old hash and still counts as changed.
                t.server.failNext("/WorkV2/UptPage", orchid::Fault::body(R"({"code":200,"message":"ok"})"));
            },
            std::nullopt,
            [](SyncFailureTest& t) { EXPECT_EQ(RZPageSync::changedMedias(*t.work->Pages[0]).size(), 1u); } },
        { "one upload of the batch fails", Road::Preview,
            [](SyncFailureTest& t) {
                t.server.setUploadProvider("upyun");
                t.work->Pages[0]->Medias[0]->countImagePath = t.pendingFile("first.jpg", 20);
                t.work->Pages[1]->Medias[0]->countImagePath = t.pendingFile("second.jpg", 60);
                // Two pictures wait, and the second call to this upload route fails. Which picture
                // that is depends on the order of the uploads, so the checks below count one
                // uploaded and one waiting and do not name a page.
                t.server.failOnCall("/upyun/folio", 2, orchid::Fault::status(500));
            },
            "上传出错!",
            [](SyncFailureTest& t) {
                EXPECT_TRUE(t.server.requestsTo("/WorkV2/UptPage").empty()) << "no page goes out after a failed upload";
                int uploaded = 0, waiting = 0;
                auto stored = RZSqliteTool::searchPublishWithID(t.work->ID);
                // Inside a lambda the assertion returns from the lambda alone, which is enough
                // here to keep the loop from reading through a null pointer.
                ASSERT_TRUE(stored);
                for (size_t i = 0; i < 2; ++i) {
                    const auto& m = *t.work->Pages[i]->Medias[0];
                    const auto& s = *stored->Pages[i]->Medias[0];
                    if (m.countImagePath) {
                        ++waiting;
                        EXPECT_TRUE(std::filesystem::exists(*m.countImagePath)) << "its file stays for the next try";
                        EXPECT_EQ(s.countImagePath, m.countImagePath);
                    } else {
                        ++uploaded;
                        EXPECT_EQ(s.Uri, m.Uri) << "the uploaded address is stored at once";
                        EXPECT_FALSE(s.countImagePath);
                    }
                }
                EXPECT_EQ(uploaded, 1);
                EXPECT_EQ(waiting, 1);
            } },
        { "Publish fails", Road::Preview,
            [](SyncFailureTest& t) {
                t.work->Pages[1]->Medias[0]->H = 400;
                t.server.failNext("/WorkV2/Publish", orchid::Fault::code(500));
            },
            "出错啦",
            [](SyncFailureTest& t) {
                // needPublish is kept apart from the pages' own changes. The page was stored, so
                // the next preview has no page to post and publishes because of this mark.
                EXPECT_TRUE(t.work->needPublish) << "the next preview publishes again";
                EXPECT_TRUE(RZPageSync::changedMedias(*t.work->Pages[1]).empty()) << "the page itself went through";
                EXPECT_EQ(JSON::stringOr(t.serviceWork(), "Status", ""), "Draft");
            } },
        { "SortPage fails", Road::Preview,
            [](SyncFailureTest& t) {
                // Moving a page changes no element, so the order is the one thing owed. It brings
                // another page to the front, which lets the comparison of the first IDs below tell
                // the device's order from the service's.
                t.sync->willChangeCellFromeIndex(0, 2);
                t.server.failNext("/WorkV2/SortPage", orchid::Fault::code(500));
            },
            "出错啦",
            [](SyncFailureTest& t) {
                EXPECT_TRUE(t.work->orderDirty);
                auto stored = RZSqliteTool::searchPublishWithID(t.work->ID);
                ASSERT_TRUE(stored);
                EXPECT_TRUE(stored->orderDirty) << "the owed order survives a restart";
                EXPECT_NE(t.serviceWork()["Pages"][0]["ID"], t.work->Pages[0]->ID) << "the service kept its order";
                // The order goes out before the publish, and its failure stops the preview there,
                // so a work in the wrong order is not published.
                EXPECT_TRUE(t.server.requestsTo("/WorkV2/Publish").empty());
            } },
        { "the sync fails while the sorter closes", Road::SorterClose,
            [](SyncFailureTest& t) {
                t.work->Pages[2]->Medias[0]->X = 3;
                t.server.failNext("/WorkV2/UptPage", orchid::Fault::status(500));
            },
            "出错啦",
            [](SyncFailureTest& t) { EXPECT_EQ(RZPageSync::changedMedias(*t.work->Pages[2]).size(), 1u); } },
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeWork(3);
        // The upload row switches the provider, so it is set back here for the rows that follow.
        server.setUploadProvider("qcloud");
        // A HUD left by the row before would satisfy failedShown at once and end the wait before
        // this row had done anything.
        ProgressHUD::dismiss();
        c.arrange(*this);
        // The editor stores the work after every edit.
        ASSERT_TRUE(RZSqliteTool::savePublish(*work));
        Outcome o;
        // The same steps serve the failing try and the repeat, so the two differ in the fault
        // alone.
        auto run = [&](Outcome& out) {
            bool ended = false, closed = false;
            switch (c.road) {
            case Road::Single:
                // closed is set for either result so the wait can end, while ended takes over the
                // result itself.
                sync->syncPage(work->Pages[0], [&](bool ok) { ended = ok; closed = true; });
                runUntil([&] { return closed; }, 20);
                break;
            case Road::Preview:
                sync->openPreview = [&](const RZPreviewArguments&) { ended = true; };
                sync->preview();
                // The preview reports no failure to its caller; the error HUD is the sign that it
                // gave up, so the wait ends on either one.
                runUntil([&] { return ended || failedShown(); }, 20);
                break;
            case Road::SorterClose:
                sync->changPageWithChangePageWith([&] { out.closingRan = true; }, [&] { ended = true; });
                runUntil([&] { return ended || failedShown(); }, 20);
                break;
            }
            // Requests still under way finish first, so that kept and the comparison with the
            // service look at a state that no longer moves.
            settle();
            out.ended = ended;
        };
        run(o);
        EXPECT_FALSE(o.ended);
        EXPECT_FALSE(o.closingRan) << "the sorter stays open";
        if (c.seen) {
            EXPECT_EQ(ProgressHUD::status(), c.seen);
        } else {
            EXPECT_FALSE(ProgressHUD::isVisible()) << "single mode is silent";
        }
        c.kept(*this);

        // The next try, without the fault, puts both sides in step.
        server.clearFaults();
        // The error shown by the first try has to go as well as the fault, or the second run would
        // take it for a new failure and stop waiting.
        ProgressHUD::dismiss();
        Outcome again;
        run(again);
        EXPECT_TRUE(again.ended);
        if (c.road == Road::SorterClose) {
            EXPECT_TRUE(again.closingRan);
        }
        EXPECT_FALSE(work->orderDirty);
        // Equality after the repeat shows that the edit was kept through the failure and reached
        // the service, and that the failed try left nothing behind on either side.
        expectDeviceEqualsService(std::string("after the next try of: ") + c.name);
    }
}

} // namespace
