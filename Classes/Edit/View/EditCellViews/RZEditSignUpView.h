#pragma once
// The sign-up (link button) element (category 6): nothing but a red dashed outline and the change
// button, placed by its position word: "上", "中" and "下" put its centre at 0.2, 0.54 and 0.85 of
// its parent's height; any other word leaves it where its frame put it. The change button opens the
// link-button editor; an edited answer moves the element at once and is registered
// ("/Media/SignUp", category 6, no ID). Only an accepted registration writes the word, the link and
// the element's GUID into the media and commits it; a refused one puts the element back.
#include <Edit/View/EditCellViews/RZEditBasicView.h>

#include <memory>
#include <optional>
#include <string>

class RZEditSignUpView : public RZEditBasicView {
public:
    static std::shared_ptr<RZEditSignUpView> initWithFrame(CGRect frame = CGRectZero);

    // The position word last applied (empty until the first layout pass).
    std::optional<std::string> text;

    // Stores the word (also as the media's Text) and moves the element after the current pass.
    void setText(const std::optional<std::string>& word);
    // The link-button editor's answer.
    void settingBack(const std::string& position, const std::string& link, bool changed);
    // The vertical centre a word puts the element at in a parent of height `parentHeight`
    // (nullopt: the element stays where its frame put it).
    static std::optional<double> centreFor(const std::optional<std::string>& word, double parentHeight);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void change() override;

protected:
    explicit RZEditSignUpView(CGRect frame);

private:
    // Shows the element at a word's place without touching the media.
    void showPosition(const std::optional<std::string>& word);
    void applyPosition();
    // The word shown while a registration runs.
    std::optional<std::string> m_pending;
};
