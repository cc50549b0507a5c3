#pragma once
// Index paths of tables (section, row) and collections (section, item).
#include <compare>
#include <string>

struct NSIndexPath {
    long section = 0;
    long row = 0;

    static NSIndexPath indexPathForRow(long row, long inSection) { return NSIndexPath { inSection, row }; }
    static NSIndexPath indexPathForItem(long item, long inSection) { return NSIndexPath { inSection, item }; }
    long item() const { return row; }
    // Sections first, then rows, as the platform compares index paths.
    auto operator<=>(const NSIndexPath&) const = default;
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
};
