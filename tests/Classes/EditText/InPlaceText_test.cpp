// The two texts edited in place on a real canvas in the page carousel: the single-line element with
// the editor's shared input bar (text and count, the limit and its toast, "完成" commits, a second tap
// or another element closes without a commit, a low element slides the page, MaxLength 0 has no
// limit) and the multi-line element (its look, type and touch outside commits, a later layout keeps
// the edit, the keyboard observed only while editing). Commits end in a page sync after which the
// per-user store and the stand-in hold the same media.
#include "EditTextTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <Edit/View/EditCellViews/RZEditMoreTextView.h>
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>
#include <Foundation/NSString.h>
#include <Host/TextInputDriver.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UITextField.h>

using namespace edit_text_test;

namespace {

// Two single-line slots (a high title with a limit of 20, a low one without a limit) and two
// multi-line slots (a high one with text, a low empty one).
const char* kSlots = R"([
    {"Category":1,"Text":"标题","X":20,"Y":40,"W":280,"H":40,"Size":18,"MaxLength":20,"Type":1,"TextAlignment":1,"Color":"#ffeeaa"},
    {"Category":1,"Text":"落款","X":20,"Y":440,"W":280,"H":30,"Size":14,"MaxLength":0,"Type":1},
    {"Category":56,"Text":"第一段文字","X":20,"Y":120,"W":280,"H":120,"Size":0,"Type":1,"TextAlignment":2},
    {"Category":56,"Text":"","X":20,"Y":300,"W":280,"H":120,"Size":16,"Type":1,"Color":"#102030"}])";
// The four media stand in the same order as the slots, because the fixture fetches its elements by
// index 0 to 3. Each starts with Type 1 and a known Guid, so a test can tell an untouched media
// (Type still 1) from a committed one (Type 2 and the element's anewGuid).
const char* kPage = R"({"ID":0,"LayoutID":1,"Medias":[
    {"ID":0,"Category":1,"Type":1,"Guid":"t-1","Text":"标题","TextAlignment":1},
    {"ID":0,"Category":1,"Type":1,"Guid":"t-2","Text":"落款"},
    {"ID":0,"Category":56,"Type":1,"Guid":"t-3","Text":"第一段文字","TextAlignment":2},
    {"ID":0,"Category":56,"Type":1,"Guid":"t-4","Text":""}]})";

// Opens one page with all four elements for each test. The two single-line elements share the
// editor's one input bar, so tests look at `bar` for the text being typed and at the element's
// media for what was committed.
class InPlaceTextTest : public TextElementTest {
protected:
    // The layout has to be stored before the work opens, because the page refers to it as LayoutID
    // 1. The elements exist only after that. A failed ASSERT here makes GoogleTest skip the test
    // body, so tests use the four pointers without checking them again.
    void SetUp() override
    {
        TextElementTest::SetUp();
        UITextInputMode::setCurrentPrimaryLanguage("en-US");
        storeLayout(1, Json::parse(kSlots));
        openWork(Json::parse(kPage));
        title = element<RZEditSingleTextView>(0);
        footer = element<RZEditSingleTextView>(1);
        paragraph = element<RZEditMoreTextView>(2);
        lowParagraph = element<RZEditMoreTextView>(3);
        ASSERT_TRUE(title && footer && paragraph && lowParagraph);
        bar = editor->bar;
    }
    // A label without a text reads as an empty string, so a comparison with "2/20" fails normally
    // instead of throwing.
    std::string counter() const { return bar->textLimitLabel->text().value_or(""); }
    // Gives an empty string when there is no HUD on the window, when it is no longer showing, or
    // when it has no label text. A test for "no toast" can therefore compare with "" in all three
    // cases.
    std::string toast() const
    {
        auto hud = HUDView::HUDForView(window);
        return hud && hud->isShowing() && hud->labelText() ? *hud->labelText() : std::string();
    }
    // Negative when the page has moved up. The canvas is fetched anew on each call, so after a
    // page rebuild this reads the new page and not the old one.
    double backShift() const { return canvas()->backView->transform().ty; }
    double keyboardTop() const { return kH - UIKeyboard::configuration().height; }
    // Advances the host's clock by half a second so that the keyboard and the page slide have
    // finished before positions and states are compared. Call it after each tap that opens or
    // closes an edit.
    void settle() { host->advance(0.5); }

    // Strong references: they keep the elements alive even after the page drops them, which
    // matters to the test that waits for an element to be freed.
    std::shared_ptr<RZEditSingleTextView> title, footer;
    std::shared_ptr<RZEditMoreTextView> paragraph, lowParagraph;
    std::shared_ptr<RZTextInputView> bar;
};

// --- Single line ----------------------------------------------------------------------------------

TEST_F(InPlaceTextTest, ATapBringsTheBarWithTheTextAndItsCount)
{
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(title->label->text(), "标题");
    EXPECT_EQ(title->label->font()->pointSize(), 18);
    EXPECT_EQ(footer->label->font()->pointSize(), 14);
    EXPECT_EQ(title->label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_FALSE(title->isObservingKeyboard());
    ASSERT_TRUE(host->tap(title));
    settle();
    EXPECT_TRUE(title->selected());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<RZEditTextFiledDelegate>(title));
    EXPECT_EQ(bar->inputTextFiled->text(), "标题");
    // Two characters in "标题" against the slot's MaxLength of 20.
    EXPECT_EQ(counter(), "2/20");
    EXPECT_TRUE(bar->inputTextFiled->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_FALSE(editor->carousel->scrollEnabled());
    EXPECT_TRUE(title->isObservingKeyboard());
    EXPECT_DOUBLE_EQ(backShift(), 0) << "a high element does not move the page";

    // A second tap closes without a commit.
    const int saves = editor->saves;
    ASSERT_TRUE(host->tap(title));
    settle();
    EXPECT_FALSE(title->selected());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_TRUE(editor->carousel->scrollEnabled());
    EXPECT_FALSE(title->isObservingKeyboard());
    // No save and an unchanged Type together show that closing this way left both the store and
    // the media alone.
    EXPECT_EQ(editor->saves, saves);
    EXPECT_EQ(title->media()->Type, 1);
}

TEST_F(InPlaceTextTest, TypingPastTheLimitShowsTheToastAndDoneCommits)
{
    ASSERT_TRUE(host->tap(title));
    settle();
    // The field already holds 2 characters and 23 more are typed, 25 in all, so the limit of 20 is
    // passed while typing and not only reached.
    ASSERT_TRUE(TextInputDriver::type("一二三四五六七八九十一二三四五六七八九十多出来"));
    EXPECT_EQ(toast(), "超过最大字数了哦");
    // NSString::length counts UTF-16 units, one for each of these characters. The size of the
    // UTF-8 std::string would be 60 here, so it can't be used to check the limit.
    EXPECT_EQ(NSString::length(bar->inputTextFiled->text()), 20u);
    EXPECT_EQ(counter(), "20/20");
    ASSERT_TRUE(host->tap(bar->completeBtn));
    settle();
    const auto& m = *title->media();
    EXPECT_EQ(m.Text, bar->inputTextFiled->text());
    EXPECT_EQ(NSString::length(m.Text.value_or("")), 20u);
    EXPECT_EQ(m.Type, 2);
    EXPECT_EQ(m.Guid, title->anewGuid());
    EXPECT_NE(m.Guid, "t-1");
    EXPECT_EQ(title->label->text(), m.Text);
    EXPECT_FALSE(title->selected());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(title->isObservingKeyboard());
    // Compares the pointers: the page must hold the very media object the element committed, so
    // that a later save or sync of the work sees the same values.
    EXPECT_EQ(editor->work->Pages[0]->Medias[0], title->media());
    // Read back before syncPage, which shows that "完成" alone has already written the work to the
    // local store.
    auto stored = RZSqliteTool::searchPublishWithID(editor->work->ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->Text, m.Text);
    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(InPlaceTextTest, DoneWithTheSameTextStillCommits)
{
    ASSERT_TRUE(host->tap(footer));
    settle();
    // Taken after the bar has opened, so that only a save caused by "完成" can raise the count.
    const int saves = editor->saves;
    ASSERT_TRUE(host->tap(bar->completeBtn));
    settle();
    EXPECT_EQ(footer->media()->Text, "落款");
    EXPECT_EQ(footer->media()->Type, 2);
    EXPECT_EQ(footer->media()->Guid, footer->anewGuid());
    EXPECT_GT(editor->saves, saves);
}

TEST_F(InPlaceTextTest, ATapOnAnotherElementMovesTheBarWithoutACommit)
{
    ASSERT_TRUE(host->tap(title));
    settle();
    // This character reaches only the bar's field. When the bar moves to the footer its text is
    // replaced, and the title's media must still read "标题".
    ASSERT_TRUE(TextInputDriver::type("改"));
    ASSERT_TRUE(host->tap(footer));
    settle();
    EXPECT_FALSE(title->selected());
    EXPECT_FALSE(title->isObservingKeyboard());
    EXPECT_TRUE(footer->selected());
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<RZEditTextFiledDelegate>(footer));
    EXPECT_EQ(bar->inputTextFiled->text(), "落款");
    EXPECT_EQ(title->media()->Text, "标题") << "the first element committed nothing";
    EXPECT_EQ(title->media()->Type, 1);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(editor->carousel->scrollEnabled());
}

TEST_F(InPlaceTextTest, ALowElementSlidesThePageByTheOverlap)
{
    ASSERT_TRUE(host->tap(footer));
    settle();
    const CGRect f = footer->frame();
    // Computed from the frame, as the page may scale its slots. With the slot's own numbers the
    // sum would be 440 + 30 + 154 = 624, and the page has to rise by whatever part of that lies
    // below the keyboard's top. The 154 must match the value behind the element's maxY, checked
    // below.
    const double overlap = f.origin.y + f.size.height + 154 - keyboardTop();
    // Without an overlap the page would have no reason to move and the rest of the test would
    // prove nothing, so a taller screen or a lower keyboard has to stop it here.
    ASSERT_GT(overlap, 0);
    EXPECT_DOUBLE_EQ(footer->maxY, f.origin.y + f.size.height + 154);
    EXPECT_NEAR(backShift(), -overlap, 1e-9);
    // The keyboard leaves with "完成": the page comes back.
    ASSERT_TRUE(host->tap(bar->completeBtn));
    settle();
    EXPECT_DOUBLE_EQ(backShift(), 0);
}

TEST_F(InPlaceTextTest, ASelectedElementThatGoesStopsObservingTheKeyboard)
{
    ASSERT_TRUE(host->tap(footer));
    settle();
    // A weak reference watches the element without owning it. All of the fixture's strong
    // references are then cleared, since a single one left over would keep the old element alive
    // and `gone` could never expire.
    std::weak_ptr<RZEditSingleTextView> gone = footer;
    footer = nullptr;
    title = nullptr;
    paragraph = lowParagraph = nullptr;
    editor->carousel->reLoadViewAtIndex(0); // the page is built again: a new canvas, new elements
    // Gives the rebuild time to let go of the old page before the weak reference is checked.
    host->advance(0.1);
    EXPECT_TRUE(gone.expired());
    // Puts the new page at a known zero shift. The hide and show that follow produce fresh
    // keyboard events, so any shift read afterwards comes from something that still observes the
    // keyboard.
    canvas()->backView->setTransform(CGAffineTransformIdentity);
    UIKeyboard::hide();
    UIKeyboard::show();
    settle();
    EXPECT_DOUBLE_EQ(backShift(), 0) << "nothing of the old page answers the keyboard";
}

TEST_F(InPlaceTextTest, MaxLengthZeroMeansNoLimit)
{
    ASSERT_TRUE(host->tap(footer));
    settle();
    EXPECT_EQ(bar->Maxlength(), 0);
    EXPECT_TRUE(bar->textLimitLabel->isHidden());
    // Forty characters, added to the two already there. The 42 that result are well past the other
    // title's limit of 20, so a limit carried over from another slot would show up as cut text or
    // a toast.
    const std::string long40 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    ASSERT_TRUE(TextInputDriver::type(long40));
    EXPECT_EQ(toast(), "");
    ASSERT_TRUE(host->tap(bar->completeBtn));
    settle();
    EXPECT_EQ(footer->media()->Text, "落款" + long40) << "every character stays";
    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(InPlaceTextTest, TheUnderlineBecomesABoxWhileSelected)
{
    // The rendered image has two pixels per point, so point coordinates are doubled. The mask
    // drops the alpha byte and leaves the colour for the comparison with 0xff0000.
    auto probe = [&](const CGImageRef& image, double x, double y) { return image->pixelAt(int(x * 2), int(y * 2)) & 0xffffff; };
    // Counts pure red pixels along one row, leaving out a point at each end so that vertical edges
    // don't count. Steps of 0.5 point visit each pixel once, and y = 0.25 becomes int(0.5) = 0,
    // the topmost row.
    auto redAlong = [&](const CGImageRef& image, double y) {
        int n = 0;
        for (double x = 1; x < title->bounds().size.width - 1; x += 0.5)
            n += probe(image, x, y) == 0xff0000;
        return n;
    };
    const double h = title->bounds().size.height;
    window->layoutIfNeeded();
    auto plain = host->renderView(title);
    ASSERT_TRUE(plain);
    EXPECT_EQ(redAlong(plain, 0.25), 0) << "no top line while not selected";
    ASSERT_TRUE(host->tap(title));
    settle();
    window->layoutIfNeeded();
    auto boxed = host->renderView(title);
    ASSERT_TRUE(boxed);
    // The centred text's box: dashes along the top, none outside the text's width.
    const double x0 = (title->bounds().size.width - title->textSize.width) / 2;
    int top = 0;
    // Starts and ends one point inside the text's width, so the box's side lines can't be counted
    // as dashes of its top.
    for (double x = x0 + 1; x < x0 + title->textSize.width - 1; x += 0.5)
        top += probe(boxed, x, 0.25) == 0xff0000;
    EXPECT_GT(top, 4);
    // One point from the element's left edge lies outside the centred text, so red here would mean
    // that the box follows the element's bounds instead of the text.
    EXPECT_NE(probe(boxed, 1, 0.25), 0xff0000u);
    // Guards the scan above: with a text size that was never measured, the range would be nearly
    // empty.
    EXPECT_GT(title->textSize.width, 10);
    (void)h;
}

// --- Multi-line -----------------------------------------------------------------------------------

TEST_F(InPlaceTextTest, TheParagraphIsStyledFromItsSlot)
{
    auto tv = paragraph->textView;
    EXPECT_EQ(tv->frame(), paragraph->bounds());
    const UIEdgeInsets inset = tv->contentInset();
    EXPECT_EQ(inset.top, -10);
    EXPECT_EQ(inset.left, -5);
    EXPECT_EQ(inset.bottom, -10);
    EXPECT_EQ(inset.right, 0);
    EXPECT_FALSE(tv->showsVerticalScrollIndicator);
    EXPECT_FALSE(tv->showsHorizontalScrollIndicator);
    EXPECT_EQ(tv->text(), "第一段文字");
    ASSERT_TRUE(tv->attributedText());
    // Index 0 stands for the whole text, which has one style. It needs a text that isn't empty, so
    // the empty paragraph is checked through its view's font instead.
    auto style = NSAttributesParagraphStyle(tv->attributedText()->attributesAtIndex(0));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->minimumLineHeight, 17);
    EXPECT_EQ(style->maximumLineHeight, 18);
    // The slot gives Size 0, which leads to a 14 point font. The low paragraph's slot gives 16 and
    // keeps it, as checked further down.
    EXPECT_EQ(NSAttributesFont(tv->attributedText()->attributesAtIndex(0))->pointSize(), 14);
    // A slot's TextAlignment of 2 becomes right, just as the title's 1 becomes centre.
    EXPECT_EQ(tv->textAlignment(), NSTextAlignmentRight);
    // This slot has no Color and its text comes out white. Components are compared because two
    // equal colours may be different objects.
    EXPECT_EQ(NSAttributesColor(tv->attributedText()->attributesAtIndex(0), NSForegroundColorAttributeName)->CGColor()->components(), UIColor::whiteColor()->CGColor()->components());
    // The empty one: no text, the slot's size and colour for what is typed.
    EXPECT_EQ(lowParagraph->textView->text(), "");
    EXPECT_EQ(lowParagraph->textView->font()->pointSize(), 16);

    // The dashed red frame shows at all times.
    window->layoutIfNeeded();
    auto picture = host->renderView(paragraph);
    ASSERT_TRUE(picture);
    // Counts red pixels in the top row. The two bounds below rule out both a missing line and an
    // unbroken one, without fixing the length of the dashes.
    int red = 0;
    for (int x = 0; x < int(CGImageGetWidth(picture)); ++x)
        red += (picture->pixelAt(x, 0) & 0xffffff) == 0xff0000;
    EXPECT_GT(red, 20);
    EXPECT_LT(red, int(CGImageGetWidth(picture)) - 20) << "dashed, not solid";
}

TEST_F(InPlaceTextTest, TypeThenTouchOutsideCommitsAndALaterLayoutKeepsIt)
{
    ASSERT_TRUE(host->tap(paragraph->textView));
    settle();
    ASSERT_TRUE(paragraph->textView->isFirstResponder());
    EXPECT_TRUE(paragraph->isObservingKeyboard());
    ASSERT_TRUE(TextInputDriver::type("，第二句"));
    // Read back from the view, so the checks that follow compare the commit with what the user
    // saw, not with a string put together by the test.
    const std::string typed = paragraph->textView->text();
    EXPECT_NE(typed, "第一段文字");
    // A touch on the page outside every element ends the editing.
    const CGPoint origin = host->screenPointOf(canvas()->contentView);
    const CGRect content = canvas()->contentView->bounds();
    // screenPointOf gives a view's centre, so this point lies 5 points in from the content's left
    // edge and 5 above its bottom. For a 320 by 480 content centred at (160, 240) it would be (5,
    // 475), which is outside all four slots.
    host->tap(CGPointMake(origin.x - content.size.width / 2 + 5, origin.y + content.size.height / 2 - 5));
    settle();
    EXPECT_FALSE(paragraph->textView->isFirstResponder());
    EXPECT_FALSE(paragraph->isObservingKeyboard());
    const auto& m = *paragraph->media();
    EXPECT_EQ(m.Text, typed);
    EXPECT_EQ(m.Type, 2);
    EXPECT_EQ(m.Guid, paragraph->anewGuid());
    EXPECT_EQ(editor->work->Pages[0]->Medias[2], paragraph->media());

    // Later layout passes style the text but never put the page's first text back.
    paragraph->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(paragraph->textView->text(), typed);
    ASSERT_TRUE(host->tap(paragraph->textView));
    settle();
    ASSERT_TRUE(TextInputDriver::type("！"));
    // This layout pass comes in the middle of an edit. If it restored the media's text, the "！"
    // just typed would be lost before endEditing commits.
    paragraph->setNeedsLayout();
    window->layoutIfNeeded();
    canvas()->endEditing(true);
    settle();
    EXPECT_EQ(paragraph->media()->Text, typed + "！") << "the second edit commits the new text";

    syncPage();
    expectStoreAndServiceAgree();
}

TEST_F(InPlaceTextTest, ClearingTheParagraphCommitsTheEmptyText)
{
    ASSERT_TRUE(host->tap(paragraph->textView));
    settle();
    // Eight deletions for five characters: the extra ones fall on an empty field and must change
    // nothing.
    for (int i = 0; i < 8; ++i)
        TextInputDriver::backspace();
    canvas()->endEditing(true);
    settle();
    // The committed text has to be present and empty. An absent optional would not equal "", so
    // this also tells a cleared text from one that was never set.
    EXPECT_EQ(paragraph->media()->Text, "");
    EXPECT_EQ(paragraph->media()->Type, 2);
}

TEST_F(InPlaceTextTest, TheKeyboardMovesThePageOnlyForTheParagraphBeingEdited)
{
    // A low paragraph slides the page while it is edited and puts it back when editing ends.
    ASSERT_TRUE(host->tap(lowParagraph->textView));
    settle();
    const CGRect f = lowParagraph->frame();
    // The same rule as for the single-line footer, with the same 154. Using the slot's numbers,
    // the lower edge would be 300 + 120 + 154 = 574.
    const double overlap = f.origin.y + f.size.height + 154 - keyboardTop();
    ASSERT_GT(overlap, 0);
    EXPECT_NEAR(backShift(), -overlap, 1e-9);
    canvas()->endEditing(true);
    settle();
    EXPECT_DOUBLE_EQ(backShift(), 0);
    EXPECT_FALSE(lowParagraph->isObservingKeyboard());

    // The high title's bar brings the keyboard again: the paragraph no longer moves the page.
    ASSERT_TRUE(host->tap(title));
    settle();
    EXPECT_TRUE(UIKeyboard::isVisible());
    // The title is too high to move the page itself, so a shift here could only come from the
    // paragraph still reacting to the keyboard.
    EXPECT_DOUBLE_EQ(backShift(), 0);
    ASSERT_TRUE(host->tap(title));
    settle();
    EXPECT_DOUBLE_EQ(backShift(), 0);
}

} // namespace
