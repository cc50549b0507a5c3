/*
 * Lays two tables side by side in a scroll view and serves both as data source and delegate,
 * telling them apart by tag. Row counts, heights and cells come from two lists that are filled on
 * first use and then kept in memory. New messages reach the screen through loadNewMessages, which
 * has the store filled and then calls reloadMessages; deletion goes out to selfDelegate, and the
 * list is checked afterwards. setIndex starts an animated move, and scrollViewDidScroll reports
 * its progress.
 */
#include <Message/View/RZMessageContentView.h>

#include <Foundation/NSUserDefaults.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Message/Model/RZMessage.h>
#include <Message/Model/RZNewMessage.h>
#include <Message/View/RZMessageCell.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>

#include <cmath>

namespace {

double screenW() { return UIScreen::mainScreen()->bounds().size.width; }

} // namespace

std::shared_ptr<RZMessageContentView> RZMessageContentView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZMessageContentView>(frame);
    view->stupSubViews();
    return view;
}

void RZMessageContentView::stupSubViews()
{
    const CGRect b = bounds();
    auto me = self<RZMessageContentView>();
    scrollView = UIScrollView::create(b);
    scrollView->setDelegate(me);
    scrollView->setPagingEnabled(true);
    // Pages change through the header only.
    scrollView->setScrollEnabled(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setContentSize(CGSizeMake(2 * b.size.width, b.size.height));
    addSubview(scrollView);

    for (long i = 0; i < 2; ++i) {
        auto table = UITableView::create(CGRectMake(b.size.width * double(i), 0, b.size.width, b.size.height), UITableViewStylePlain);
        table->setContentInset(UIEdgeInsetsMake(64, 0, 44, 0));
        table->setDataSource(me);
        table->setDelegate(me);
        // The tag equals the page number, and the data source methods choose the list by it.
        table->setTag(i);
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        scrollView->addSubview(table);
        itemViews.push_back(table);
    }
    m_refreshHeader = RefreshHeader::header();
    std::weak_ptr<RZMessageContentView> weak = me;
    // The view owns the header and the header owns this block, so a strong capture would keep both
    // alive for good.
    m_refreshHeader->refreshingBlock = [weak] {
        if (auto view = weak.lock())
            view->loadNewMessages(view->itemViews[0]);
    };
    itemViews[0]->addSubview(m_refreshHeader);
}

RZMessageContentView::Messages& RZMessageContentView::messages()
{
    // A flag marks the read rather than an empty list, so an empty store is not queried again on
    // every call.
    if (!m_messagesRead) {
        m_messages = RZSqliteTool::cacheMessage();
        m_messagesRead = true;
    }
    return m_messages;
}

RZMessageContentView::Notices& RZMessageContentView::notices()
{
    if (!m_noticesRead) {
        m_notices.clear();
        for (const auto& dict : RZSqliteTool::cacheSystemNotification())
            if (auto notice = NSObjectDictAndModel::modelWithKeyValues<RZMessage>(dict, DictScope::Device))
                m_notices.push_back(std::move(notice));
        m_noticesRead = true;
    }
    return m_notices;
}

void RZMessageContentView::reloadMessages()
{
    // The list is replaced before reloadData, since the table asks for its counts and rows from
    // it.
    m_messages = RZSqliteTool::cacheMessage();
    m_messagesRead = true;
    itemViews[0]->reloadData();
}

void RZMessageContentView::setIndex(long index)
{
    // The tables are placed by this view's width but the offset uses the screen's, so the view has
    // to be as wide as the screen for a page to land exactly.
    scrollView->setContentOffset(CGPointMake(screenW() * double(index), 0), true);
    if (index == 1) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(Json("0"), "haveNewsystemMessage");
        (void)defaults->synchronize();
    }
}

void RZMessageContentView::loadComments()
{
    if (!m_refreshHeader->isRefreshing())
        m_refreshHeader->beginRefreshing();
}

void RZMessageContentView::loadNewMessages(const std::shared_ptr<UITableView>& table)
{
    if (!table || table->tag() != 0)
        return;
    // The answer may come after the view is gone; the weak pointer lets it go unheard then.
    std::weak_ptr<RZMessageContentView> weak = self<RZMessageContentView>();
    // The data layer's fetch: it drops keys an answer must not set, stores the items and marks the
    // sign-in record when any arrived.
    RZNetWorkTool::getMessages([weak](int64_t stored) {
        auto view = weak.lock();
        if (!view)
            return;
        // The refresh ends even when nothing was stored, or the header would keep showing it.
        view->m_refreshHeader->endRefreshing();
        // What was stored is shown at once, with the rows already listed.
        if (stored > 0)
            view->reloadMessages();
    });
}

void RZMessageContentView::delectedWith(const std::shared_ptr<RZNewMessageCell>& cell)
{
    auto table = itemViews[0];
    auto path = table->indexPathForCell(cell);
    // A cell that is no longer in the table has no path, and nothing is deleted for it.
    if (!path || path->row < 0 || size_t(path->row) >= messages().size())
        return;
    // The delegate is expected to erase from the list that messages() returns by reference. With 5
    // messages, 4 left means 4 + 1 == 5 and the row goes; if the delegate is gone or kept the
    // message, 5 + 1 differs and the row stays. The table needs its row count to agree with the
    // data source when rows are deleted.
    const size_t before = messages().size();
    if (auto d = selfDelegate.lock())
        d->deleteMessageAt(path->row);
    // Only a message that went from the list takes its row along.
    if (messages().size() + 1 == before)
        table->deleteRowsAtIndexPaths({ *path }, UITableViewRowAnimationLeft);
}

long RZMessageContentView::numberOfRowsInSection(UITableView& table, long)
{
    return table.tag() == 0 ? long(messages().size()) : long(notices().size());
}

CGFloat RZMessageContentView::heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const size_t row = size_t(std::max<long>(indexPath.row, 0));
    if (table.tag() == 1) {
        auto& list = notices();
        return row < list.size() && list[row] ? list[row]->textHeight() + 77 : 0;
    }
    auto& list = messages();
    if (row >= list.size() || !list[row])
        return 0;
    // The empty comment is stored in the message itself, so it is made once and later height
    // queries reuse it.
    if (!list[row]->Comment)
        list[row]->Comment = std::make_shared<RZMessageComment>();
    return list[row]->Comment->contentHeight() + 62;
}

std::shared_ptr<UITableViewCell> RZMessageContentView::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    const size_t row = size_t(std::max<long>(indexPath.row, 0));
    if (table.tag() == 1) {
        // The cast gives null both for an empty reuse queue and for a cell of another class, and a
        // new cell is made in either case.
        auto cell = std::dynamic_pointer_cast<RZMessageCell>(table.dequeueReusableCellWithIdentifier("RZMessageCell"));
        if (!cell)
            cell = RZMessageCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZMessageCell"));
        auto& list = notices();
        if (row < list.size())
            cell->setSystemmessage(list[row]);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<RZNewMessageCell>(table.dequeueReusableCellWithIdentifier("RZNewMessageCell"));
    if (!cell)
        cell = RZNewMessageCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZNewMessageCell"));
    // Set on reused cells too; the cell holds it weakly, and its swipe comes back to delectedWith.
    cell->setDelegate(self<RZMessageContentView>());
    auto& list = messages();
    if (row < list.size())
        cell->setMessage(list[row]);
    return cell;
}

void RZMessageContentView::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (table.tag() != 0)
        return;
    auto& list = messages();
    if (indexPath.row < 0 || size_t(indexPath.row) >= list.size())
        return;
    if (auto d = Messdelegate.lock())
        d->selectedWith(list[size_t(indexPath.row)]);
}

void RZMessageContentView::scrollViewDidScroll(UIScrollView& view)
{
    // The tables have this view as their delegate as well, so their vertical scrolling is sorted
    // out here.
    if (&view != scrollView.get())
        return;
    const double W = screenW();
    const double x = scrollView->contentOffset().x;
    // Rounds to the nearest page, changing at the half: with W 320, x 150 gives floor(-0.03) + 1 =
    // 0, and x 160 gives floor(0) + 1 = 1.
    const long page = W > 0 ? long(std::floor((x - W / 2) / W)) + 1 : 0;
    if (auto d = delegate.lock())
        d->hotWorkViewSubViewSelectedAtIndex(self<RZMessageContentView>(), page, x - offset);
    // Updated after the report, so the delegate gets the change since the last call: moving to 40
    // and then 100 reports 40 and 60.
    offset = x;
}
