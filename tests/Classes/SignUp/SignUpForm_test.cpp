// The sign-up form editor "报名设置" opened from an advanced sign-up element, its switch rows and its
// button picture chooser: the written form text, the picture's address under the image host, the
// mark, and a text that is no form handed back unchanged.
#include "SignUpTestSupport.h"

#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignUpImageCell.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedCell.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupIconController.h>
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>
#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Edit/View/Panels/RZEditNavBar.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITableView.h>

using namespace signup_test;

namespace {

// A form of two groups (three and two fields), with members of its own the editor must keep.
const char* const kForm = R"({"basic":{"Title":"基本信息","description":"报名者必填","FieldsItem":[{"姓名":1},{"电话":true},{"邮箱":0}],"Order":1},)"
                          R"("work":{"Title":"工作信息","description":"可选","FieldsItem":[{"公司":false},{"职位":1}],"Extra":{"k":[1,2]}}})";

// Holds what `build` leaves behind. Tests that open the editor by a tap call `build` first; those
// that drive a controller on its own skip it, and `canvas` and `form` stay null.
class SignUpFormTest : public SignUpTest {
protected:
    // Puts a page with a single sign-up element on the screen. The results go into members because
    // ASSERT_TRUE works only in a function that returns void. `formText` travels as a plain
    // string, so a test can pass text that does not parse.
    void build(const std::string& formText = kForm)
    {
        // Served before the page is made: its address becomes the element's Uri, and `showCanvas`
        // waits for the picture to load.
        formPicture = serve("form-button.png", solidImage(120, 40, argb(255, 250, 200, 0)));
        // The `selectedItem` of 1 is the number the picture chooser must later open on.
        canvas = showCanvas(pageFrom({ { "ID", 81 }, { "LayoutID", 998 },
            { "Medias", Json::array({ { { "Category", 11 }, { "Type", 2 }, { "ID", 504 }, { "Guid", "form-guid" }, { "Uri", formPicture },
                { "Text", formText }, { "selectedItem", 1 }, { "X", 100 }, { "Y", 300 }, { "W", 120 }, { "H", 40 } } }) } }));
        // The page has one entry in Medias, so the element is the first edit view.
        form = std::dynamic_pointer_cast<RZEditSignupAdvancedView>(canvas->editViews.at(0));
        ASSERT_TRUE(form);
    }
    // Taps the element's button and returns the first screen of the stack that appears. The result
    // is null when nothing was presented or the first screen is of another class, so callers
    // assert it before use.
    std::shared_ptr<RZSignupAdvancedEditController> openEditor()
    {
        EXPECT_TRUE(host->tap(form->btn()));
        settle();
        auto nav = presentedStack();
        return nav ? std::dynamic_pointer_cast<RZSignupAdvancedEditController>(nav->viewControllers().front()) : nullptr;
    }
    // Scrolls the row into view first, since a table hands out cells only for rows on screen; the
    // drain lets the layout catch up. The parameters are section then row, while `indexPathForRow`
    // takes the row first.
    std::shared_ptr<RZSignupAdvancedCell> row(const std::shared_ptr<RZSignupAdvancedEditController>& editor, long section, long r)
    {
        auto table = editor->tableView;
        table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(r, section), UITableViewScrollPositionMiddle, false);
        host->drain();
        return std::dynamic_pointer_cast<RZSignupAdvancedCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, section)));
    }
    // The section of the group `key`.
    static long sectionOf(const std::shared_ptr<RZSignupAdvancedEditController>& editor, const std::string& key)
    {
        // A group's place in `groupKeys` is its section number, so tests need not assume an order.
        // An unknown key gives the number of groups, which for `kForm` is 2, the section of the
        // button.
        const auto& keys = editor->groupKeys();
        return long(std::find(keys.begin(), keys.end(), key) - keys.begin());
    }

    std::string formPicture;
    std::shared_ptr<RZEditMainView> canvas;
    std::shared_ptr<RZEditSignupAdvancedView> form;
};

TEST_F(SignUpFormTest, TwoGroupsAndTheButtonSection)
{
    build();
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->customNar->title(), "报名设置");
    EXPECT_FALSE(editor->customNar->nextBtn()->isHidden());
    auto table = editor->tableView;
    // One section for each of the two groups, then one for the button, which comes last.
    ASSERT_EQ(table->numberOfSections(), 3);
    const long basic = sectionOf(editor, "basic"), work = sectionOf(editor, "work");
    EXPECT_EQ(table->numberOfRowsInSection(basic), 3);
    EXPECT_EQ(table->numberOfRowsInSection(work), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    EXPECT_EQ(editor->titleForHeaderInSection(*table, basic), "基本信息");
    EXPECT_EQ(editor->titleForFooterInSection(*table, basic), "报名者必填");
    EXPECT_EQ(editor->titleForHeaderInSection(*table, work), "工作信息");
    EXPECT_EQ(editor->titleForFooterInSection(*table, work), "可选");
    EXPECT_EQ(editor->titleForHeaderInSection(*table, 2), "设置报名按钮");
    // The button's section has a header but no footer, as no group description belongs to it.
    EXPECT_FALSE(editor->titleForFooterInSection(*table, 2));
    // 1 and true show on, 0 and false off.
    struct Field {
        long section, row;
        const char* label;
        bool on;
    } fields[] = { { basic, 0, "姓名", true }, { basic, 1, "电话", true }, { basic, 2, "邮箱", false }, { work, 0, "公司", false }, { work, 1, "职位", true } };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.label);
        auto cell = row(editor, f.section, f.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), f.label);
        EXPECT_EQ(cell->type(), 0);
        // A row of type 0 carries its switch as the accessory; the button row below, of type 1,
        // carries the arrow view instead.
        EXPECT_EQ(cell->accessoryView(), cell->cellSwitch());
        EXPECT_EQ(cell->cellSwitch()->isOn(), f.on);
        EXPECT_EQ(cell->on(), f.on);
    }
    auto buttonRow = row(editor, 2, 0);
    ASSERT_TRUE(buttonRow);
    EXPECT_EQ(buttonRow->textLabel()->text(), "我要报名");
    EXPECT_EQ(buttonRow->type(), 1);
    EXPECT_EQ(buttonRow->accessoryView(), buttonRow->arrowView());
    EXPECT_EQ(buttonRow->arrowView()->frame().size, CGSizeMake(51, 30));
    // The 30 point wide picture is centred in the 51 point wide arrow view: (51 - 30) / 2 = 10.5.
    EXPECT_EQ(buttonRow->rightImageView()->frame(), CGRectMake(10.5, 0, 30, 30));
    EXPECT_TRUE(buttonRow->rightImageView()->image()) << "the element's picture";

    // The checks above left the table scrolled to its last section; the switches sampled below are
    // in the first rows.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
    host->drain();
    // `pixelIn` works out a view's place when it is called, so the table must then stand as it did
    // at this render.
    auto shot = host->renderScreen();
    keep(shot, "signup-form-editor.png");
    // An on switch shows the accent colour (250, 97, 67).
    auto on = row(editor, basic, 0)->cellSwitch();
    // An on switch has its knob at the right, so 30 % of the width falls on the coloured track.
    // The same bounds serve the off switch, which has the same size.
    const CGRect b = on->bounds();
    EXPECT_TRUE(near(pixelIn(shot, on, b.size.width * 0.3, b.size.height / 2), 250, 97, 67, 12));
    auto off = row(editor, basic, 2)->cellSwitch();
    // The wide tolerance makes this negative check stricter: even a colour within 40 of the accent
    // in every channel fails it.
    EXPECT_FALSE(near(pixelIn(shot, off, b.size.width * 0.3, b.size.height / 2), 250, 97, 67, 40));
}

// Follows one edit all the way: a switch and a picture changed in the editor, the request that
// "完成" sends, and then the element's own model and image.
TEST_F(SignUpFormTest, SwitchOffChoosePictureThreeDone)
{
    build();
    const Json before = *JSON::parse(kForm);
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    const long basic = sectionOf(editor, "basic");
    // Switch "电话" off by a tap on the switch.
    auto phone = row(editor, basic, 1);
    ASSERT_TRUE(phone);
    EXPECT_TRUE(host->tap(phone->cellSwitch()));
    host->drain();
    EXPECT_FALSE(phone->cellSwitch()->isOn());
    EXPECT_TRUE(phone->on()) << "the row's own state changes only through setOn";

    // The button row opens the picture chooser, marked on the element's number.
    auto buttonRow = row(editor, 2, 0);
    EXPECT_TRUE(host->tap(buttonRow));
    settle();
    // The chooser is pushed onto the editor's stack, so it is the top screen there and not a newly
    // presented one.
    auto chooser = std::dynamic_pointer_cast<RZSignupIconController>(presentedStack()->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->selectedIndex, 1);
    auto grid = chooser->collectionView();
    // Asks the grid anew on each call, so a cell replaced after a tap is never read through an old
    // pointer.
    auto cellAt = [&](long n) { return std::dynamic_pointer_cast<RZSignUpImageCell>(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(n, 0))); };
    for (long n = 0; n < 5; ++n) {
        ASSERT_TRUE(cellAt(n));
        EXPECT_EQ(cellAt(n)->selectedView()->isHidden(), n != 1) << n;
    }
    EXPECT_TRUE(host->tap(cellAt(3)));
    settle(0.2);
    for (long n = 0; n < 5; ++n)
        EXPECT_EQ(cellAt(n)->selectedView()->isHidden(), n != 3) << "the mark moved to 3, " << n;
    auto shot = host->renderScreen();
    keep(shot, "signup-button-chooser.png");
    // The mark's accent frame over picture 3; picture 0 shows its own colour at the same place.
    EXPECT_TRUE(near(pixelIn(shot, cellAt(3), 2, 34), 250, 97, 67, 30));
    // The picture spans x 0 to 62 and y 6 to 68 of its cell, so the point (2, 34) lies just inside
    // its left edge, where the mark's frame is drawn.
    EXPECT_TRUE(near(pixelIn(shot, cellAt(0), 2, 34), 250, 97, 67, 30)) << "picture 0 is the accent colour itself";
    EXPECT_TRUE(near(pixelIn(shot, cellAt(1), 2.5, 34), 52, 152, 219, 30)) << "picture 1 unmarked";
    // The row shows the new picture at once.
    EXPECT_EQ(buttonRow->rightImageView()->image(), chooser->items()[3]);
    // The editor has taken over the number before the chooser is left, so going back has nothing
    // more to hand over.
    EXPECT_EQ(editor->selectedIndex, 3);

    // Back keeps the choice; "完成" hands everything to the element.
    chooser->navBar->back();
    settle();
    // Only the chooser was popped: the same editor object is on top, with its edits still in it.
    EXPECT_EQ(presentedStack()->topViewController(), editor);
    EXPECT_TRUE(host->tap(editor->customNar->nextBtn()));
    settle();
    EXPECT_FALSE(presentedStack());
    auto seen = waitForRequest("/Media/Media", 1);
    ASSERT_TRUE(seen);
    // Starts from the parsed original and changes one value. Comparing parsed forms ignores
    // spacing but still catches a lost or altered member.
    Json expected = before;
    expected["basic"]["FieldsItem"][1]["电话"] = false;
    const auto written = JSON::parse(seen->json.value("Text", ""));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, expected) << "only that field changed, now false";
    // The file name is spelled out rather than asked of `addressOf`, so a changed name for picture
    // 3 fails here.
    const std::string address = RZServiceConfig::imageHost() + "/7381fa2e75171c8dc4fa82ceec1ab2e6.png";
    EXPECT_EQ(seen->json.value("Uri", ""), address);
    // The model is given time to take the new number before its address and text are compared.
    waitFor([&] { return form->media()->selectedItem == 3; });
    EXPECT_EQ(form->media()->Uri, address);
    EXPECT_EQ(*JSON::parse(form->media()->Text.value_or("")), expected);
    // The stand-in serves that picture: the element shows purple.
    waitFor([&] { return ImageManager::pendingLoads() == 0; });
    host->advance(0.1);
    ASSERT_TRUE(form->imageView->image());
    // The element began with a picture of (250, 200, 0), so an image that was not replaced cannot
    // pass as picture 3's (155, 89, 182).
    const uint32_t p = pixel(form->imageView->image(), 10, 10);
    EXPECT_TRUE(near(p, 155, 89, 182, 4));
}

// Drives the controller without canvas or taps, calling the row's report method directly to see
// how each report changes the text.
TEST_F(SignUpFormTest, WrittenTextKeepsWhatWasNotTouched)
{
    auto editor = RZSignupAdvancedEditController::init();
    editor->setText(std::string(kForm));
    ASSERT_TRUE(editor->formReadable());
    const Json before = *JSON::parse(kForm);
    EXPECT_EQ(*JSON::parse(*editor->backText()), before) << "untouched: the same form, 1 stays 1";
    editor->view();
    const long basic = sectionOf(editor, "basic");
    // This one cell is passed with every report below, whatever the row, so the field that changes
    // is decided by the index path alone.
    auto cell = RZSignupAdvancedCell::cellWithTableView(editor->tableView);
    // Off and on again: written as true where it was 1.
    editor->rzSignupAdvancedCell(*cell, NSIndexPath::indexPathForRow(0, basic), false);
    editor->rzSignupAdvancedCell(*cell, NSIndexPath::indexPathForRow(0, basic), true);
    Json expected = before;
    expected["basic"]["FieldsItem"][0]["姓名"] = true;
    const Json after = *JSON::parse(*editor->backText());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after["work"]["Extra"], before["work"]["Extra"]);
    EXPECT_EQ(after["basic"]["Order"], 1);
    // Field order kept.
    EXPECT_EQ(after["basic"]["FieldsItem"][2].begin().key(), "邮箱");
    // A report outside the fields changes nothing.
    editor->rzSignupAdvancedCell(*cell, NSIndexPath::indexPathForRow(9, basic), false);
    // The fields of "basic" are rows 0 to 2, so row 9 above matches none; section 2 is the
    // button's and has no field at all.
    editor->rzSignupAdvancedCell(*cell, NSIndexPath::indexPathForRow(0, 2), false);
    EXPECT_EQ(*JSON::parse(*editor->backText()), expected);
}

// A field is on when its value reads as a non-zero integer, so 2 and "1" count as on while "0" and
// null are off. An entry that is an empty object, or no object at all, is off too.
TEST_F(SignUpFormTest, StatesReadAsIntegers)
{
    struct Case {
        Json entry;
        bool on;
    } cases[] = {
        { { { "a", 1 } }, true }, { { { "a", true } }, true }, { { { "a", 2 } }, true }, { { { "a", "1" } }, true },
        { { { "a", 0 } }, false }, { { { "a", false } }, false }, { { { "a", "0" } }, false }, { { { "a", nullptr } }, false },
        { Json::object(), false }, { Json::array({ 1 }), false }, { "x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZSignupAdvancedEditController::fieldIsOn(c.entry), c.on) << c.entry.dump();
}

// Checks the editor alone first, then the whole way through the element to the request.
TEST_F(SignUpFormTest, TextThatIsNoFormComesBackUnchanged)
{
    struct Case {
        std::optional<std::string> text;
        // The button's section is there even without a form, hence 1. In the last case "a" lacks
        // FieldsItem and "b" is a number, so only "c" is shown: 1 + 1 = 2.
        long sections;
    } cases[] = {
        { std::string("{\"basic\":{\"FieldsItem\":[{\"姓名\":1}]"), 1 }, // cut off
        { std::string("not json at all"), 1 },
        { std::string("[{\"FieldsItem\":[]}]"), 1 },                       // a list, no object
        { std::nullopt, 1 },
        { std::string("{\"a\":{\"Title\":\"无字段\"},\"b\":5,\"c\":{\"FieldsItem\":[{\"x\":1}]}}"), 2 }, // odd groups kept, not shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        auto editor = RZSignupAdvancedEditController::init();
        editor->setText(c.text);
        editor->view();
        EXPECT_EQ(editor->tableView->numberOfSections(), c.sections);
        // Starts with a text no case uses, so a block that was never called is told apart from one
        // that was handed no text.
        std::optional<std::string> handed = "(nothing)";
        editor->setBackBlock([&](const std::optional<std::string>& text, const std::shared_ptr<UIImage>&, const std::optional<std::string>&, long) { handed = text; });
        editor->done();
        // A readable form may be written out afresh, so it is compared as JSON; any other text
        // must match exactly, and an absent one must stay absent.
        if (editor->formReadable())
            EXPECT_EQ(*JSON::parse(*handed), *JSON::parse(*c.text)) << "other shapes stay in the text";
        else
            EXPECT_EQ(handed, c.text) << "handed back unchanged, never \"{}\"";
    }

    // Through the element: a broken form is sent and kept as it was.
    const std::string broken = "{\"basic\":{\"FieldsItem\":[{\"姓名\":1}";
    build(broken);
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(host->tap(editor->customNar->nextBtn()));
    settle();
    auto seen = waitForRequest("/Media/Media", 1);
    ASSERT_TRUE(seen);
    // Compared as a raw string, because this text cannot be parsed.
    EXPECT_EQ(seen->json.value("Text", ""), broken);
    waitFor([&] { return HTTPClient::activeTransfers() == 0; });
    host->advance(0.1);
    EXPECT_EQ(form->media()->Text, broken);
}

TEST_F(SignUpFormTest, PictureChooserMarksReportsAndAddresses)
{
    // The chooser needs only a root screen to be presented over; no element takes part.
    showRoot();
    // Records each report in order; `reports[i]` and `images[i]` belong to the same tap.
    struct Delegate : RZSignupIconControllerDelegate {
        std::vector<std::pair<long, std::string>> reports;
        std::vector<std::shared_ptr<UIImage>> images;
        void changeImage(const std::shared_ptr<UIImage>& image, long n, const std::string& url) override
        {
            reports.emplace_back(n, url);
            images.push_back(image);
        }
    };
    // Addresses follow the configured image host, scheme included.
    RZServiceConfig::overrideConfiguration({ { "image", "https://img.folio.example/base/" } });
    EXPECT_EQ(RZSignupIconController::addressOf(0), "https://img.folio.example/base/09af374940fbfe480b6cbfe872527a19.png");
    EXPECT_EQ(RZSignupIconController::addressOf(4), "https://img.folio.example/base/b5a498121520b01f0cbebcb2d8303fd7.png");
    // The pictures are numbered 0 to 4; a number past the end has no address.
    EXPECT_EQ(RZSignupIconController::addressOf(5), "");
    // Puts the server's own configuration back before any chooser is opened.
    RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
    for (long n = 0; n < 5; ++n)
        EXPECT_TRUE(RZSignupIconController::imageOf(n)) << "signup_btn_0" << n + 1;

    struct Case {
        long opened;
        std::vector<long> taps;
        // The number marked at the end, or -1 for none, which no `n` from 0 to 4 equals. Opened on
        // 1 and tapped at 4 and 0, two reports come and the mark ends on 0; a tap on the picture
        // already marked is still reported.
        long marked;
    } cases[] = { { 2, {}, 2 }, { 2, { 2 }, 2 }, { 1, { 4, 0 }, 0 }, { 7, {}, -1 }, { -1, { 3 }, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        auto delegate = std::make_shared<Delegate>();
        auto chooser = RZSignupIconController::init();
        // Set before presenting, so the mark is right when the cells first appear, with no tap
        // needed.
        chooser->selectedIndex = c.opened;
        chooser->delegate = delegate;
        auto nav = presentOnRoot(chooser);
        EXPECT_EQ(chooser->navBar->title(), "选择按钮图片");
        EXPECT_EQ(chooser->collectionView()->contentInset().top, chooser->navBar->frame().size.height) << "the grid starts below its bar";
        auto grid = chooser->collectionView();
        for (long t : c.taps) {
            auto cell = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(t, 0));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(host->tap(cell));
        }
        // Asserted before the loop, which indexes both lists by tap number.
        ASSERT_EQ(delegate->reports.size(), c.taps.size());
        for (size_t i = 0; i < c.taps.size(); ++i) {
            EXPECT_EQ(delegate->reports[i].first, c.taps[i]);
            EXPECT_EQ(delegate->reports[i].second, RZSignupIconController::addressOf(c.taps[i]));
            EXPECT_EQ(delegate->images[i], chooser->items()[size_t(c.taps[i])]);
        }
        for (long n = 0; n < 5; ++n) {
            auto cell = std::dynamic_pointer_cast<RZSignUpImageCell>(grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(n, 0)));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->selectedView()->isHidden(), n != c.marked) << n;
            EXPECT_EQ(cell->coImageView->frame(), CGRectMake(0, 6, 62, 62));
        }
        // A screen presents one other at a time, so the root must be free again before the next
        // case.
        root->dismissViewControllerAnimated(false);
        settle(0.1);
    }
}

TEST_F(SignUpFormTest, StandInServesTheFiveButtonPictures)
{
    // Indexed by picture number; the colours the other tests expect for pictures 0, 1 and 3 are
    // these same ones.
    const uint32_t colours[5][3] = { { 250, 97, 67 }, { 52, 152, 219 }, { 46, 204, 113 }, { 155, 89, 182 }, { 241, 196, 15 } };
    for (long n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        std::shared_ptr<UIImage> got;
        // Separate from `got`, so a load that ends without an image fails at the check of `got`
        // and not as a timeout.
        bool done = false;
        ImageManager::loadImageWithURL(RZSignupIconController::addressOf(n), {}, [&](const std::shared_ptr<UIImage>& image, const std::optional<NSError>&, bool) {
            got = image;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(got);
        // The point (30, 20) lies on the coloured ground and (62, 62) on the bar, so a plain block
        // of the right colour would not pass.
        const uint32_t p = pixel(got, 30, 20);
        EXPECT_TRUE(near(p, int(colours[n][0]), int(colours[n][1]), int(colours[n][2]), 2));
        EXPECT_TRUE(near(pixel(got, 62, 62), 255, 255, 255, 2)) << "the white bar";
    }
}

} // namespace
