#pragma once
// Playing the user on the editor's page sorter and layout chooser, the real screens the editor
// presents: open them the way a person does (the page menu, the add menu, the strip's header), drag
// thumbnails with a finger, tap cells, close them.
#include "EditorFixture.h"

#include <ChooseModel/Controller/RZEditChooseModelController.h>
#include <Edit/Controller/RZChangePageController.h>
#include <Edit/View/Panels/RZEditModelcell.h>
#include <Main/View/GlazeView.h>
#include <UIKit/UIImageView.h>

namespace editor_test {

class SorterChooserFixture : public EditorFixture {
protected:
    // --- The sorter ---
    std::shared_ptr<RZChangePageController> sorter() const
    {
        return std::dynamic_pointer_cast<RZChangePageController>(editor->presentedScreenNow());
    }
    // "页面排序" from the page menu; the sorter is shown once its blurred backdrop is drawn.
    std::shared_ptr<RZChangePageController> openSorter()
    {
        EXPECT_TRUE(host->tap(editor->pageMenuBtn));
        advance(0.5);
        auto sheet = editor->pageMenu();
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == std::optional<std::string>("页面排序"))
                sheet->pressButtonAtIndex(i);
        advance(1);
        auto shown = sorter();
        EXPECT_TRUE(shown) << "the page sorter is presented";
        if (shown)
            waitForBackdrop();
        return shown;
    }
    // The sorter's backdrop is blurred off the main queue, which it waits for: let it finish.
    void waitForBackdrop()
    {
        auto shown = sorter();
        auto glaze = shown ? std::dynamic_pointer_cast<GlazeView>(shown->view()) : nullptr;
        EXPECT_TRUE(glaze && settle([&] { return glaze->backgroundImageView->image() != nullptr; }, 10)) << "the backdrop is drawn";
        advance(0.5);
    }
    std::shared_ptr<RZChangePagesCell> thumbnail(long item) const
    {
        auto s = sorter();
        return s ? std::dynamic_pointer_cast<RZChangePagesCell>(s->collectionView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))) : nullptr;
    }
    // The middle of a thumbnail's picture (above its number).
    CGPoint thumbnailCentre(long item) const
    {
        auto cell = thumbnail(item);
        EXPECT_TRUE(cell) << "thumbnail " << item;
        if (!cell)
            return CGPointZero;
        const CGPoint c = host->screenPointOf(cell);
        return CGPointMake(c.x, c.y - 10.5);
    }
    // A finger presses a thumbnail long enough to lift it, drags it over `to` and lets go.
    void dragThumbnail(long from, long to)
    {
        const CGPoint a = thumbnailCentre(from), b = thumbnailCentre(to);
        int finger = host->touchDown(a);
        advance(0.6);
        for (int s = 1; s <= 24; ++s) {
            host->touchMove(finger, CGPointMake(a.x + (b.x - a.x) * s / 24, a.y + (b.y - a.y) * s / 24));
            advance(0.02);
        }
        host->touchUp(finger);
        // The drop (0.2 s), then the carousel's scroll to the page (0.4 s) comes to rest.
        advance(1);
    }
    // The close button; then the sync and the page order are waited for.
    void closeSorter()
    {
        auto s = sorter();
        ASSERT_TRUE(s);
        ASSERT_TRUE(host->tap(s->cancelBtn));
    }
    // Waits (the stand-in answering in real time) while the clock moves the animations on.
    bool until(const std::function<bool()>& done, int rounds = 200)
    {
        for (int i = 0; i < rounds && !done(); ++i) {
            settle(done, 0.05);
            advance(0.05);
        }
        advance(1);
        return done();
    }

    std::vector<int64_t> pageIDs() const
    {
        std::vector<int64_t> ids;
        for (const auto& p : editor->publishModel->Pages)
            ids.push_back(p->ID);
        return ids;
    }
    std::vector<int64_t> storedPageIDs() const
    {
        std::vector<int64_t> ids;
        if (auto stored = RZSqliteTool::searchPublishWithID(workID))
            for (const auto& p : stored->Pages)
                ids.push_back(p->ID);
        return ids;
    }
    std::vector<int64_t> servicePageIDs() const
    {
        std::vector<int64_t> ids;
        for (const auto& p : serviceWork().value("Pages", Json::array()))
            ids.push_back(p.value("ID", int64_t(0)));
        return ids;
    }

    // --- The chooser ---
    std::shared_ptr<RZEditChooseModelController> chooser() const
    {
        auto nav = std::dynamic_pointer_cast<UINavigationController>(editor->presentedScreenNow());
        return nav ? std::dynamic_pointer_cast<RZEditChooseModelController>(nav->topViewController()) : nullptr;
    }
    // "新页" of the add menu on page `page`: the chooser for a new page.
    std::shared_ptr<RZEditChooseModelController> openChooserForNewPage(int64_t page)
    {
        auto c = canvas(page);
        EXPECT_TRUE(c && host->tap(c->addBtn));
        advance(1);
        EXPECT_TRUE(host->tap(editor->addView()->items()[1]));
        advance(1);
        auto shown = chooser();
        EXPECT_TRUE(shown) << "the layout chooser is presented";
        return shown;
    }
    // A category of the chooser's bar.
    void chooseCategory(const std::string& title)
    {
        auto c = chooser();
        ASSERT_TRUE(c);
        for (auto& b : c->siftHeaderView()->buttons())
            if (b->titleForState(UIControlStateNormal) == title) {
                ASSERT_TRUE(host->tap(b));
                advance(0.5);
                return;
            }
        FAIL() << "no category " << title;
    }
    // A tap on the chooser's cell of layout `id`.
    void tapLayout(int64_t id)
    {
        auto c = chooser();
        ASSERT_TRUE(c);
        const auto& list = c->layouts();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->ID == id) {
                const auto path = NSIndexPath::indexPathForItem(long(i), 0);
                c->collectionView()->scrollToItemAtIndexPath(path, UICollectionViewScrollPositionCenteredVertically, false);
                advance(0.2);
                auto cell = c->collectionView()->cellForItemAtIndexPath(path);
                ASSERT_TRUE(cell);
                ASSERT_TRUE(host->tap(cell));
                advance(1);
                return;
            }
        FAIL() << "layout " << id << " is not in the grid";
    }
    // The photo picker the chooser opened (presented over it).
    std::shared_ptr<PicaAssetsPickerController> chooserPicker() const
    {
        // Presentations are made by the root of the chooser's chain, its navigation stack.
        auto chooserStack = editor->presentedScreenNow();
        auto nav = chooserStack ? std::dynamic_pointer_cast<UINavigationController>(chooserStack->presentedViewController()) : nullptr;
        return nav ? std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->topViewController()) : nullptr;
    }
    // A photo as the picker caches it: a JPEG under a GUID-like name in the caches folder.
    std::string cachedPhoto(const std::string& name, int r, int g, int b)
    {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(60, 90), true, 1);
        UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 60, 90));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        const std::string path = Sandbox::cachesDirectory() + "/" + name;
        EXPECT_TRUE(NSData::writeToFile(UIImageJPEGRepresentation(image, 0.9).value_or(""), path));
        return path;
    }
};

} // namespace editor_test
