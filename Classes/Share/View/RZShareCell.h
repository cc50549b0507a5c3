#pragma once
// A row of the share page: clear, white text on the left and a detail on the right, drawing its own
// grey separators (the first row one at its top too).
#include <UIKit/UITableViewCell.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* RZShareCellID = "RZShareCell";

class RZShareCell : public UITableViewCell {
public:
    static std::shared_ptr<RZShareCell> initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    // The row number; row 0 also draws the top separator.
    int64_t index() const { return m_index; }
    void setIndex(int64_t index);

    void drawRect(CGRect rect) override;

protected:
    RZShareCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void build();

private:
    int64_t m_index = 0;
};
