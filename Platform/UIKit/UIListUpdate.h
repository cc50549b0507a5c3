#pragma once
// Internal to tables and collections: one batch of changes to a list of sections of rows (items)
// and the animation that shows it.
//
// As on the platform, deletions (and reloads) name index paths as they were before the batch and
// insertions as they are after it, whatever order the calls came in; a move is a deletion at its
// old place and an insertion at its new one that keeps the row's view.
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSIndexPath.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class UIView;

class ListUpdate {
public:
    void deleteSections(const std::set<long>& sections);
    void insertSections(const std::set<long>& sections);
    // The section's rows all go and come again (its count may change).
    void reloadSections(const std::set<long>& sections);
    void deleteRows(const std::vector<NSIndexPath>& indexPaths);
    void insertRows(const std::vector<NSIndexPath>& indexPaths);
    // The rows stay where they are with a new view.
    void reloadRows(const std::vector<NSIndexPath>& indexPaths);
    void moveRow(const NSIndexPath& from, const NSIndexPath& to);
    bool empty() const;

    // Checks the batch against the row counts of each section before and after it. Empty when they
    // agree; otherwise what is wrong, in words, naming the section and the numbers.
    std::string check(const std::vector<long>& before, const std::vector<long>& after) const;

    // Where a row before the batch is after it; nullopt when it was deleted (or its section was).
    // A reloaded row keeps its place: ask isReloaded for whether its view is replaced.
    std::optional<NSIndexPath> newIndexPath(const NSIndexPath& old) const;
    // Where a row after the batch was before it; nullopt when it is new (inserted, moved here, or
    // in an inserted or reloaded section).
    std::optional<NSIndexPath> oldIndexPath(const NSIndexPath& now) const;
    std::optional<long> newSection(long oldSection) const;
    std::optional<long> oldSection(long newSection) const;
    // Whether the row's view (old index path) gives way to a new one.
    bool isReloaded(const NSIndexPath& old) const;
    bool isSectionReloaded(long oldSection) const { return m_reloadedSections.count(oldSection) > 0; }

private:
    std::set<long> m_deletedSections; // before
    std::set<long> m_insertedSections; // after
    std::set<long> m_reloadedSections; // before
    std::set<NSIndexPath> m_deletedRows; // before
    std::set<NSIndexPath> m_insertedRows; // after
    std::set<NSIndexPath> m_reloadedRows; // before
    std::map<NSIndexPath, NSIndexPath> m_moves; // before -> after
};

// The animation of an update: views that stay glide from their old frames to their new ones, new
// views come in and leaving ones go out (both fading, or sliding from or to where the caller says).
// Every view is already at its final place and alpha in the model when the caller asks for run();
// run() starts each one from where it was and animates it there.
struct ListAnimation {
    struct Move {
        std::shared_ptr<UIView> view;
        CGRect from;
    };
    struct Appear {
        std::shared_ptr<UIView> view;
        CGRect from; // where it comes in from (its own frame for a fade in place)
        bool fade = true;
    };
    struct Leave {
        std::shared_ptr<UIView> view;
        CGRect to; // where it goes (its own frame for a fade in place)
        bool fade = true;
    };
    std::vector<Move> moves;
    std::vector<Appear> appearing;
    std::vector<Leave> leaving;

    // Animates over `duration`; `done` runs when every part has stopped (also when nothing moves).
    // Leaving views come back to alpha 1 before `done`, so that they can be reused as they are.
    void run(double duration, std::function<void()> done);
};

// A cell taken from a reuse pool may have left the screen in the middle of an update's animation:
// this drops what the animation left on it, so that it does not carry it to its next row.
void resetReusedView(UIView& view);
