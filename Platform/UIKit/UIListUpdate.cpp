/*
 * Collects a batch of list changes, translates section and row positions across it in both
 * directions, and plays a change of views as one animation. The batch methods only record into
 * sorted sets and a map; the translations then close the gaps left by what went and open places
 * for what came, which relies on the sets being walked in ascending order. The translations do not
 * test ranges: check does that, against the counts before and after. The animation half works on
 * views and frames alone and knows nothing of the batch.
 */
#include <UIKit/UIListUpdate.h>

#include <UIKit/UIView.h>

#include <algorithm>

namespace {

template<class T>
std::set<T> unite(const std::set<T>& a, const std::set<T>& b)
{
    std::set<T> out = a;
    out.insert(b.begin(), b.end());
    return out;
}

// Counts the members strictly below value, so value itself is left out: {1, 3, 5} with 4 gives 2.
long countBelow(const std::set<long>& s, long value)
{
    return long(std::distance(s.begin(), s.lower_bound(value)));
}

} // namespace

void ListUpdate::deleteSections(const std::set<long>& sections) { m_deletedSections.insert(sections.begin(), sections.end()); }
void ListUpdate::insertSections(const std::set<long>& sections) { m_insertedSections.insert(sections.begin(), sections.end()); }
void ListUpdate::reloadSections(const std::set<long>& sections) { m_reloadedSections.insert(sections.begin(), sections.end()); }
void ListUpdate::deleteRows(const std::vector<NSIndexPath>& ips) { m_deletedRows.insert(ips.begin(), ips.end()); }
void ListUpdate::insertRows(const std::vector<NSIndexPath>& ips) { m_insertedRows.insert(ips.begin(), ips.end()); }
void ListUpdate::reloadRows(const std::vector<NSIndexPath>& ips) { m_reloadedRows.insert(ips.begin(), ips.end()); }
// The map is keyed by the old place, so a second move of the same row replaces the first.
void ListUpdate::moveRow(const NSIndexPath& from, const NSIndexPath& to) { m_moves[from] = to; }

bool ListUpdate::empty() const
{
    return m_deletedSections.empty() && m_insertedSections.empty() && m_reloadedSections.empty() && m_deletedRows.empty()
        && m_insertedRows.empty() && m_reloadedRows.empty() && m_moves.empty();
}

std::optional<long> ListUpdate::newSection(long old) const
{
    if (m_deletedSections.count(old))
        return std::nullopt;
    long s = old - countBelow(m_deletedSections, old);
    // Ascending order matters: each insertion at or before s pushes it on before the next one is
    // compared. With section 1 deleted and 0 inserted, old section 2 drops to 1 here and then
    // rises back to 2.
    for (long ins : m_insertedSections)
        if (ins <= s)
            ++s;
    return s;
}

// The mirror of newSection: takes out the insertions by their new numbers, then puts the deletions
// back by their old ones. With 1 and 2 deleted and nothing inserted, new section 1 steps to 2 and
// then to 3.
std::optional<long> ListUpdate::oldSection(long now) const
{
    if (m_insertedSections.count(now))
        return std::nullopt;
    long s = now - countBelow(m_insertedSections, now);
    for (long del : m_deletedSections)
        if (del <= s)
            ++s;
    return s;
}

std::optional<NSIndexPath> ListUpdate::newIndexPath(const NSIndexPath& old) const
{
    auto section = newSection(old.section);
    // A reloaded section maps none of its rows, although newSection still finds the section
    // itself.
    if (!section || m_reloadedSections.count(old.section) || m_deletedRows.count(old))
        return std::nullopt;
    // A move's target is already in the new numbering, so it skips the shifts below.
    if (auto m = m_moves.find(old); m != m_moves.end())
        return m->second;
    long row = old.row;
    for (const auto& d : m_deletedRows)
        if (d.section == old.section && d.row < old.row)
            --row;
    // A row that moves away leaves a gap just as a deletion does, even when it lands in the same
    // section.
    for (const auto& [from, to] : m_moves)
        if (from.section == old.section && from.row < old.row)
            --row;
    // Insertions (and move targets) in the new numbering, lowest first.
    std::set<long> arriving;
    for (const auto& i : m_insertedRows)
        if (i.section == *section)
            arriving.insert(i.row);
    for (const auto& [from, to] : m_moves)
        if (to.section == *section)
            arriving.insert(to.row);
    // With row 0 moved to 2 in one section, old row 3 drops to 2 and the arrival at 2 pushes it
    // back to 3, while old row 1 becomes 0 and stays there.
    for (long a : arriving)
        if (a <= row)
            ++row;
    return NSIndexPath::indexPathForRow(row, *section);
}

std::optional<NSIndexPath> ListUpdate::oldIndexPath(const NSIndexPath& now) const
{
    auto section = oldSection(now.section);
    if (!section || m_reloadedSections.count(*section) || m_insertedRows.count(now))
        return std::nullopt;
    // The map is keyed by source, so a target has to be searched for. A moved row is answered with
    // the place it came from.
    for (const auto& [from, to] : m_moves)
        if (to == now)
            return from;
    long row = now.row;
    for (const auto& i : m_insertedRows)
        if (i.section == now.section && i.row < now.row)
            --row;
    for (const auto& [from, to] : m_moves)
        if (to.section == now.section && to.row < now.row)
            --row;
    // Deleted and moved-away rows share one set in the old numbering, so that the walk below
    // reopens their places lowest first.
    std::set<long> departing;
    for (const auto& d : m_deletedRows)
        if (d.section == *section)
            departing.insert(d.row);
    for (const auto& [from, to] : m_moves)
        if (from.section == *section)
            departing.insert(from.row);
    for (long d : departing)
        if (d <= row)
            ++row;
    return NSIndexPath::indexPathForRow(row, *section);
}

// Also true for rows of a reloaded section, for which newIndexPath gives nullopt.
bool ListUpdate::isReloaded(const NSIndexPath& old) const
{
    return m_reloadedRows.count(old) > 0 || m_reloadedSections.count(old.section) > 0;
}

// Stops at the first disagreement. The order of the steps counts: the section total and the ranges
// are settled first, and the row totals at the end index both vectors on the strength of that.
std::string ListUpdate::check(const std::vector<long>& before, const std::vector<long>& after) const
{
    const long oldCount = long(before.size()), newCount = long(after.size());
    auto n = [](long v) { return std::to_string(v); };
    long expected = oldCount - long(m_deletedSections.size()) + long(m_insertedSections.size());
    if (expected != newCount)
        return "invalid number of sections: " + n(newCount) + " after the update, " + n(oldCount) + " before, " + n(long(m_insertedSections.size()))
            + " inserted and " + n(long(m_deletedSections.size())) + " deleted";
    for (long s : unite(m_deletedSections, m_reloadedSections))
        if (s < 0 || s >= oldCount)
            return "section " + n(s) + " to delete or reload does not exist (there were " + n(oldCount) + ")";
    for (long s : m_insertedSections)
        if (s < 0 || s >= newCount)
            return "section " + n(s) + " to insert does not exist after the update (there are " + n(newCount) + ")";
    // Reloaded rows must have existed before, so they are range-tested with the departures, but
    // they do not change the totals further down.
    std::set<NSIndexPath> departing = unite(m_deletedRows, m_reloadedRows);
    std::set<NSIndexPath> arriving = m_insertedRows;
    for (const auto& [from, to] : m_moves) {
        departing.insert(from);
        arriving.insert(to);
    }
    // The section is tested before the row, since the row's limit is read from before at that
    // section.
    for (const auto& ip : departing)
        if (ip.section < 0 || ip.section >= oldCount || ip.row < 0 || ip.row >= before[size_t(ip.section)])
            return "row " + ip.description() + " to delete, reload or move does not exist before the update";
    for (const auto& ip : arriving)
        if (ip.section < 0 || ip.section >= newCount || ip.row < 0 || ip.row >= after[size_t(ip.section)])
            return "row " + ip.description() + " to insert or move to does not exist after the update";
    for (long s = 0; s < oldCount; ++s) {
        auto to = newSection(s);
        // A reloaded section may come back with any number of rows, so its count is not compared.
        if (!to || m_reloadedSections.count(s))
            continue;
        long deleted = 0, inserted = 0, movedOut = 0, movedIn = 0;
        for (const auto& ip : m_deletedRows)
            deleted += ip.section == s;
        for (const auto& ip : m_insertedRows)
            inserted += ip.section == *to;
        for (const auto& [from, dest] : m_moves) {
            // The source is in the old numbering and the target in the new one, hence s for one
            // and *to for the other. A move within the section counts on neither side.
            movedOut += from.section == s && dest.section != *to;
            movedIn += dest.section == *to && from.section != s;
        }
        // A section of 5 rows with 2 deleted and 1 inserted must end with 4.
        long want = before[size_t(s)] - deleted + inserted - movedOut + movedIn;
        if (after[size_t(*to)] != want) {
            std::string text = "invalid number of rows in section " + n(*to) + ": " + n(after[size_t(*to)]) + " after the update, "
                + n(before[size_t(s)]) + " before, " + n(inserted) + " inserted and " + n(deleted) + " deleted";
            if (movedIn || movedOut)
                text += ", " + n(movedIn) + " moved in and " + n(movedOut) + " moved out";
            return text;
        }
    }
    return {};
}

void ListAnimation::run(double duration, std::function<void()> done)
{
    std::vector<CGRect> moveTargets, appearTargets;
    for (auto& m : moves) {
        // The final frame has to be read before the view is put back at its start. A view belongs
        // in one list only: listed again under appearing, its start would be taken for its target.
        moveTargets.push_back(m.view->frame());
        m.view->setFrame(m.from);
    }
    for (auto& a : appearing) {
        appearTargets.push_back(a.view->frame());
        a.view->setFrame(a.from);
        if (a.fade)
            a.view->setAlpha(0);
    }
    // The closures hold copies, so the views stay alive and the lists stay valid even if this
    // object is gone before the animation ends.
    auto moves = this->moves;
    auto appearing = this->appearing;
    auto leaving = this->leaving;
    UIView::animateWithDuration(duration, [moves, appearing, leaving, moveTargets, appearTargets] {
        for (size_t i = 0; i < moves.size(); ++i)
            moves[i].view->setFrame(moveTargets[i]);
        for (size_t i = 0; i < appearing.size(); ++i) {
            appearing[i].view->setFrame(appearTargets[i]);
            if (appearing[i].fade)
                appearing[i].view->setAlpha(1);
        }
        for (const auto& l : leaving) {
            l.view->setFrame(l.to);
            if (l.fade)
                l.view->setAlpha(0);
        }
    }, [leaving, done = std::move(done)](bool) {
        // Runs whether or not the animation finished, and for views that slid out without fading
        // too. Their frames stay where they went.
        for (const auto& l : leaving)
            l.view->setAlpha(1);
        if (done)
            done();
    });
}

// Alpha needs its own reset because a fading view has 0 as its real value until the completion in
// run restores it. The frame is left for the caller to set.
void resetReusedView(UIView& view)
{
    if (view.layer()->hasAnimations())
        view.layer()->removeAllAnimations();
    if (view.alpha() != 1)
        view.setAlpha(1);
}
