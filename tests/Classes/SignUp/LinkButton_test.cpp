// The link-button editor "编辑按钮" opened from a link-button element, with its position chooser and
// its address entry: rows, ticks, the three done buttons and what reaches the stand-in.
#include "SignUpTestSupport.h"

#include <Edit/Controller/RZSignUpControllers/RZSignUpSettingController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpTitleController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/View/EditCellViews/RZEditSignUpView.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <MainSetting/View/RZMainSettingCell.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UITableView.h>

using namespace signup_test;

namespace {

// Opens the editor the way a user does: build() puts one link button on a page and openEditor()
// taps that element's change button. build() must come first, as it sets `button`. Tests that call
// showRoot() instead use no element and create the controllers themselves.
class LinkButtonTest : public SignUpTest {
protected:
    // One page with a link button at `word` leading to `link`.
    void build(const std::optional<std::string>& word = std::string("上"), const std::string& link = "http://example.com/old")
    {
        // The Category given here is expected again in the request sent after an edit.
        Json media = { { "Category", 6 }, { "Type", 2 }, { "ID", 503 }, { "Guid", "signup-guid" }, { "ActionLink", link },
            { "X", 100 }, { "Y", 300 }, { "W", 120 }, { "H", 36 } };
        // Without a word the "Text" key is left out altogether, which differs from sending an
        // empty text.
        if (word)
            media["Text"] = *word;
        canvas = showCanvas(pageFrom({ { "ID", 81 }, { "LayoutID", 998 }, { "Medias", Json::array({ media }) } }));
        button = std::dynamic_pointer_cast<RZEditSignUpView>(canvas->editViews.at(0));
        ASSERT_TRUE(button);
    }
    // Taps the element's change button: the editor shown in its presented stack.
    std::shared_ptr<RZSignUpSettingController> openEditor()
    {
        EXPECT_TRUE(host->tap(button->btn()));
        // The presentation has to finish before the presented stack is looked up.
        settle();
        auto nav = presentedStack();
        // The editor is the bottom screen of the stack, hence front(). The result is null if
        // nothing was presented or another kind of screen is there, so callers assert on it.
        return nav ? std::dynamic_pointer_cast<RZSignUpSettingController>(nav->viewControllers().front()) : nullptr;
    }
    std::shared_ptr<UIViewController> top() const
    {
        // In contrast to openEditor(), this looks at the screen on top, which after a row tap is
        // the chooser or the address entry.
        auto nav = presentedStack();
        return nav ? nav->topViewController() : nullptr;
    }
    // Taps the row of `editor` showing `title`.
    void tapRow(const std::shared_ptr<UITableView>& table, long section)
    {
        // The row is found by its section, as the editor has a single row in each: section 0 is
        // the position and section 1 the address.
        auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(host->tap(cell));
        settle();
    }
    void type(const std::shared_ptr<RZSignUpURLViewController>& entry, const std::string& text)
    {
        // Cleared first, so the typed text replaces the old address instead of being added to it.
        // The keys go to the first responder, which is why the inner text view must take the focus
        // before typing.
        entry->addressURLTextView->setText("");
        ASSERT_TRUE(entry->addressURLTextView->textView->becomeFirstResponder());
        ASSERT_TRUE(host->typeText(text));
    }

    // Kept by the fixture so that tests can still check the element's record after the editor has
    // closed.
    std::shared_ptr<RZEditMainView> canvas;
    std::shared_ptr<RZEditSignUpView> button;
};

TEST_F(LinkButtonTest, EditorShowsTwoRowsBuiltOnceAtTheFirstAppearance)
{
    build();
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "编辑按钮");
    // Two groups of one row each. The count is checked again after a second appearance, when a
    // rebuild that added its groups once more would give four.
    ASSERT_EQ(editor->items.size(), 2u);
    auto table = editor->tableView();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    ASSERT_EQ(table->numberOfSections(), 2);
    struct Row {
        long section;
        const char* title;
        const char* subtitle;
    } rows[] = { { 0, "按钮位置", "上" }, { 1, "链接地址", "http://example.com/old" } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(table->numberOfRowsInSection(r.section), 1);
        auto cell = std::dynamic_pointer_cast<RZMainSettingCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, r.section)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), r.title);
        EXPECT_EQ(cell->detailTextLabel()->text(), r.subtitle);
        EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
        // A custom accessory view would take the place of the disclosure indicator, so there must
        // be none.
        EXPECT_FALSE(cell->accessoryView());
    }
    // Values set after the first appearance do not reach the rows.
    editor->signTitle = "下";
    // Called by hand to stand for a second appearance, such as the return from a sub-screen.
    editor->viewWillAppear(false);
    EXPECT_EQ(editor->items.size(), 2u);
    EXPECT_EQ(editor->items[0][0]->subttile(), "上");
    // Only the done button on its bar, no cancel.
    EXPECT_TRUE(editor->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(editor->navigationItem()->leftBarButtonItem());

    // Done at once: the element's own values, unchanged, and nothing is sent.
    EXPECT_TRUE(host->tap(editor->doneButton));
    settle();
    EXPECT_FALSE(presentedStack());
    // Gives a request that might be sent late the time to show up before its absence is checked.
    host->advance(0.2);
    EXPECT_TRUE(server.requestsTo("/Media/SignUp").empty());
    // The editor's signTitle was set to "下" above, but no edit raised its changed flag, so the
    // element keeps its own word.
    EXPECT_EQ(button->media()->Text, "上");
}

TEST_F(LinkButtonTest, ChooseMiddleThenLinkThenDoneSendsBoth)
{
    build();
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    tapRow(editor->tableView(), 0);
    auto chooser = std::dynamic_pointer_cast<RZSignUpTitleController>(top());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), "选择按钮位置");
    // The rows are indexed as 0 上, 1 中 and 2 下, and the checks below rely on that order.
    ASSERT_EQ(chooser->cells.size(), 3u);
    // Once shown, the current position carries the tick and the editor counts as changed.
    EXPECT_EQ(chooser->text, "上");
    EXPECT_FALSE(chooser->cells[0]->rightArrowView()->isHidden());
    EXPECT_TRUE(chooser->cells[1]->rightArrowView()->isHidden());
    // This holds before any row is tapped: on appearing, the chooser selects its current row and
    // reports that as an edit.
    EXPECT_TRUE(editor->couldUpload);

    // "中": the tick moves.
    EXPECT_TRUE(host->tap(chooser->cells[1]));
    settle(0.2);
    EXPECT_EQ(chooser->text, "中");
    // All three rows are compared at once, so a second tick left behind fails as surely as a
    // missing one.
    const std::vector<bool> shown { !chooser->cells[0]->rightArrowView()->isHidden(), !chooser->cells[1]->rightArrowView()->isHidden(),
        !chooser->cells[2]->rightArrowView()->isHidden() };
    EXPECT_EQ(shown, (std::vector<bool> { false, true, false }));
    auto shot = host->renderScreen();
    keep(shot, "position-chooser.png");
    // The tick picture at the row's right end, the others plain white rows.
    auto tick = chooser->cells[1]->rightArrowView();
    bool accent = false;
    // Looks along one line through the tick at y = 6 in half-point steps. One sample near the
    // accent colour is enough, since the thin stroke covers just a few pixels and its edges are
    // blended.
    for (double x = 1; x < 14; x += 0.5)
        accent = accent || near(pixelIn(shot, tick, x, 6), 250, 97, 67, 40);
    EXPECT_TRUE(accent) << "the tick is drawn";
    EXPECT_FALSE(chooser->cells[1]->isHighlighted());

    // Back: the editor's first row shows "中".
    EXPECT_TRUE(host->tap(chooser->backButton));
    settle();
    // The very same editor object must be on top again, not a new one with the same content.
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->signTitle, "中");
    // The row follows the handed-back position, although it ignores a signTitle that is set
    // directly.
    auto first = editor->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(first->detailTextLabel()->text(), "中");

    // The link row opens the address entry of a link.
    tapRow(editor->tableView(), 1);
    auto entry = std::dynamic_pointer_cast<RZSignUpURLViewController>(top());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, 0);
    EXPECT_EQ(entry->title(), "编辑链接地址");
    // The entry is given the position just chosen, because its own done button hands over both
    // values without going through the editor.
    EXPECT_EQ(entry->selfTitle, "中");
    EXPECT_EQ(entry->addressURLTextView->text(), "http://example.com/old");
    EXPECT_EQ(entry->addressURLTextView->placeholder(), "编写链接地址,可复制链接到此");
    type(entry, "https://folio.example/a");
    EXPECT_EQ(entry->addressURLTextView->text(), "https://folio.example/a");
    EXPECT_TRUE(host->tap(entry->doneButton));
    settle();
    EXPECT_FALSE(presentedStack()) << "the whole editor closed";
    // The second argument is the number of requests to wait for; this is the first one to that
    // path.
    auto seen = waitForRequest("/Media/SignUp", 1);
    ASSERT_TRUE(seen);
    // With a default, a missing key shows up as a failed comparison instead of an exception.
    EXPECT_EQ(seen->json.value("Text", ""), "中");
    EXPECT_EQ(seen->json.value("ActionLink", ""), "https://folio.example/a");
    EXPECT_EQ(seen->json.value("Category", 0), 6);
    // Seeing the request does not yet mean that the element's record has changed, so the record is
    // polled.
    waitFor([&] { return button->media()->ActionLink == std::optional<std::string>("https://folio.example/a"); });
    EXPECT_EQ(button->media()->Text, "中");
}

TEST_F(LinkButtonTest, AnAddressThatIsNoWebLinkIsRefusedAndNothingIsSent)
{
    build();
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    tapRow(editor->tableView(), 1);
    auto entry = std::dynamic_pointer_cast<RZSignUpURLViewController>(top());
    ASSERT_TRUE(entry);
    // Four other schemes, a web scheme without a host, and an address without a scheme.
    for (const char* bad : { "javascript:alert(1)", "data:text/html,<script>x</script>", "file:///etc/passwd", "ftp://x.example", "http://", "folio.example" }) {
        SCOPED_TRACE(bad);
        type(entry, bad);
        EXPECT_TRUE(host->tap(entry->doneButton));
        settle(0.1);
        EXPECT_EQ(top(), entry) << "the screen stays open";
        // Comparing the whole list also proves that exactly one message is up, so none is left
        // from the round before.
        EXPECT_EQ(toasts(), std::vector<std::string> { "请输入以http://或https://开头的链接" });
        // Back refuses it the same way.
        EXPECT_TRUE(host->tap(entry->backButton));
        settle(0.1);
        EXPECT_EQ(top(), entry);
        // Long enough for the message of the back tap to disappear. Otherwise the next address
        // would start with an old message still showing.
        settle(1.0);
    }
    host->advance(0.3);
    EXPECT_TRUE(server.requestsTo("/Media/SignUp").empty());
    // A refused address reaches neither the editor nor the element; both keep the old link.
    EXPECT_EQ(editor->signURL, "http://example.com/old");
    EXPECT_EQ(button->media()->ActionLink, "http://example.com/old");

    // Trimmed, a web link goes through; back hands it to the editor's row.
    type(entry, "  https://folio.example/b \n");
    // The text typed above has two spaces in front and a space and a newline behind. All four
    // characters must be gone from what the editor receives.
    EXPECT_TRUE(host->tap(entry->backButton));
    settle();
    EXPECT_EQ(top(), editor);
    // Back hands the address to the editor and leaves it open, while the entry's done button
    // closes the whole stack.
    EXPECT_EQ(editor->signURL, "https://folio.example/b");
    EXPECT_EQ(editor->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1))->detailTextLabel()->text(), "https://folio.example/b");
}

TEST_F(LinkButtonTest, LinkRuleTable)
{
    // `handed` without a value means refused, whereas an empty text is an accepted empty link.
    // Outer white space is dropped before the check, so "   " counts as empty. The scheme is
    // matched without regard to case but handed on as typed; a host is required, and a space
    // inside the address refuses it.
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> handed;
    } cases[] = {
        { std::nullopt, "" },
        { "", "" },
        { "   ", "" },
        { "http://a.example", "http://a.example" },
        { "HTTPS://A.example/x?y=1", "HTTPS://A.example/x?y=1" },
        { "\thttps://a.example/p\n", "https://a.example/p" },
        { "javascript:alert(1)", std::nullopt },
        { "JavaScript:alert(1)", std::nullopt },
        { "data:text/html;base64,PHNjcmlwdD4=", std::nullopt },
        { "file:///etc/hosts", std::nullopt },
        { "http:///path", std::nullopt },
        { "https://", std::nullopt },
        { "https://a.example/x y", std::nullopt },
        { "//a.example", std::nullopt },
        { "www.example.com", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZSignUpBaseViewController::acceptableLink(c.text), c.handed) << c.text.value_or("(none)");
}

TEST_F(LinkButtonTest, TheThreeDoneButtons)
{
    // What each done button hands the element: (position, address, changed).
    struct Outcome {
        // `calls` tells a block that never ran from one that ran with NO, and it also catches a
        // block that runs twice.
        std::optional<std::string> position, address;
        bool changed = false;
        int calls = 0;
    };
    showRoot();
    // The block keeps a reference to `out`, so the Outcome must live as long as the editor can
    // call it; each case below declares it first.
    auto open = [&](Outcome& out) {
        auto editor = RZSignUpSettingController::create();
        editor->SettingBackBlock = [&out](const std::optional<std::string>& p, const std::optional<std::string>& a, bool c) {
            out.position = p;
            out.address = a;
            out.changed = c;
            ++out.calls;
        };
        // Both values are set before the editor is presented, because its rows are built at the
        // first appearance and not again.
        editor->signTitle = "下";
        editor->signURL = "http://example.com/old";
        presentOnRoot(editor);
        return editor;
    };
    {
        // The editor's own: its values and its flag, set by a sub-screen's edit only.
        Outcome out;
        auto editor = open(out);
        // This is the call the chooser makes when going back. Made directly, it changes the value
        // without a chooser ever appearing, so no edit is reported.
        editor->backTitle(std::string("上"));
        EXPECT_FALSE(editor->couldUpload) << "a handed-back value is no edit";
        editor->saveUserInfo();
        settle();
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.position, "上");
        EXPECT_EQ(out.address, "http://example.com/old");
        // The position did change from "下" to "上", yet the flag is NO: the values and the flag
        // travel independently.
        EXPECT_FALSE(out.changed);
        EXPECT_FALSE(presentedStack());
    }
    {
        // The chooser's: its word, the address it was handed, YES; the editor's row is not updated.
        Outcome out;
        auto editor = open(out);
        tapRow(editor->tableView(), 0);
        auto chooser = std::dynamic_pointer_cast<RZSignUpTitleController>(presentedStack()->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->text, "下");
        // The tick starts on the third row because the row is found from the word "下".
        EXPECT_FALSE(chooser->cells[2]->rightArrowView()->isHidden());
        EXPECT_TRUE(host->tap(chooser->cells[0]));
        EXPECT_TRUE(host->tap(chooser->doneButton));
        settle();
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.position, "上");
        EXPECT_EQ(out.address, "http://example.com/old");
        EXPECT_TRUE(out.changed);
        EXPECT_FALSE(presentedStack()) << "the whole flow closed";
        // The chooser's done button reports straight to the block and skips backTitle, so the
        // editor still holds the old word.
        EXPECT_EQ(editor->signTitle, "下");
    }
    {
        // The address entry's: the position it was handed, the typed address, YES.
        Outcome out;
        auto editor = open(out);
        tapRow(editor->tableView(), 1);
        auto entry = std::dynamic_pointer_cast<RZSignUpURLViewController>(presentedStack()->topViewController());
        ASSERT_TRUE(entry);
        type(entry, "https://folio.example/c");
        EXPECT_TRUE(host->tap(entry->doneButton));
        settle();
        // One call in total: closing the flow from the entry must not make the editor report a
        // second time.
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.position, "下");
        EXPECT_EQ(out.address, "https://folio.example/c");
        EXPECT_TRUE(out.changed);
        EXPECT_FALSE(presentedStack());
        EXPECT_EQ(editor->signURL, "http://example.com/old") << "its row never showed the typed address";
    }
}

TEST_F(LinkButtonTest, ChooserSelectsThePositionItWasGivenOrTheFirst)
{
    showRoot();
    // A missing or unknown position selects row 0, and going back then hands over that row's word.
    // For example, "左" comes back as "上", not as "左".
    struct Case {
        std::optional<std::string> given;
        long selected;
        const char* backHands;
    } cases[] = { { "中", 1, "中" }, { "下", 2, "下" }, { std::nullopt, 0, "上" }, { "左", 0, "上" } };
    // Records each hand-back in order, so the size check below also shows that back() reports
    // exactly once.
    struct Delegate : RZSignUpBaseSettingDelegate {
        std::vector<std::optional<std::string>> titles;
        void backTitle(const std::optional<std::string>& t) override { titles.push_back(t); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.value_or("(none)"));
        auto delegate = std::make_shared<Delegate>();
        int edits = 0;
        auto chooser = RZSignUpTitleController::create();
        chooser->delegate = delegate;
        chooser->editedBlock = [&edits](bool e) { edits += e ? 1 : 0; };
        auto values = LXMutableDictionary::dictionary();
        values->setObject(c.given, "Title");
        chooser->setDict(values);
        // The selection is already made by setDict, before the chooser is on screen.
        EXPECT_EQ(chooser->selectedIndex, c.selected);
        // A second controller serves as the bottom of the stack, so the chooser has a screen to go
        // back to. It has no editedBlock and therefore does not disturb the count.
        auto holder = RZSignUpTitleController::create();
        auto nav = presentOnRoot(holder);
        nav->pushViewController(chooser, false);
        settle();
        EXPECT_EQ(edits, 1) << "the selection at appearance counts as an edit";
        for (size_t i = 0; i < chooser->cells.size(); ++i)
            EXPECT_EQ(chooser->cells[i]->rightArrowView()->isHidden(), long(i) != c.selected);
        // Tapping the row that has the tick keeps it and counts again.
        EXPECT_TRUE(host->tap(chooser->cells[size_t(c.selected)]));
        // One edit from appearing and one from the tap, even though the selection did not move.
        EXPECT_EQ(edits, 2);
        EXPECT_FALSE(chooser->cells[size_t(c.selected)]->rightArrowView()->isHidden());
        chooser->back();
        settle();
        ASSERT_EQ(delegate->titles.size(), 1u);
        EXPECT_EQ(delegate->titles[0], c.backHands);
        // The root can present one stack at a time, so this one has to go before the next case
        // presents its own.
        root->dismissViewControllerAnimated(false);
        settle(0.1);
    }
}

TEST_F(LinkButtonTest, EditorAndChooserPictures)
{
    build();
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    auto shot = host->renderScreen();
    keep(shot, "link-button-editor.png");
    // The grouped table's background (240, 239, 245) between and below the sections.
    const CGRect rows = editor->tableView()->rectForSection(1);
    const CGPoint below = editor->tableView()->convertPointToView(CGPointMake(10, rows.origin.y + rows.size.height + 10), nullptr);
    EXPECT_TRUE(near(at(shot, below), 240, 239, 245, 3));
    // A white row with its grey subtitle.
    auto cell = editor->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    // The point (5, 5) lies near the row's top left corner, away from the title and the subtitle.
    EXPECT_TRUE(near(pixelIn(shot, cell, 5, 5), 255, 255, 255, 3));
}

} // namespace
