/*
 * Declares a reusable section header that shows one applicant and passes taps to a delegate it
 * does not keep alive. Get one from headerViewWithTableView, then set applicant and delegate each
 * time, since a reused header keeps the old ones.
 */
#pragma once
// The section header of one applicant: picture, name, phone, sign-up date and an arrow; a tap over
// the whole header opens or closes the applicant's detail rows.
#include <UIKit/UITableViewHeaderFooterView.h>

#include <memory>
#include <optional>
#include <string>

class RZSignUpApplicant;
class RZSignUpHeaderView;
class UIButton;
class UIImageView;
class UILabel;
class UITableView;

class RZSignUpHeaderDelegate {
public:
    virtual ~RZSignUpHeaderDelegate() = default;
    // Called after the applicant's flag has changed, with the header that was tapped.
    virtual void signUpHeaderViewDidClickExpandingButton(RZSignUpHeaderView& header) = 0;
};

class RZSignUpHeaderView : public UITableViewHeaderFooterView {
public:
    static std::shared_ptr<RZSignUpHeaderView> headerViewWithTableView(const std::shared_ptr<UITableView>& tableView);
    static std::shared_ptr<RZSignUpHeaderView> initWithReuseIdentifier(const std::optional<std::string>& reuseIdentifier);

    std::shared_ptr<RZSignUpApplicant> applicant() const { return m_applicant; }
    void setApplicant(const std::shared_ptr<RZSignUpApplicant>& applicant);
    std::weak_ptr<RZSignUpHeaderDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZSignUpHeaderDelegate>& d) { delegate = d; }
    // Copied from the applicant by setApplicant; changing it alone loads no picture.
    std::optional<std::string> iconPath;

    std::shared_ptr<UIImageView> iconImageView, arrowImageView;
    std::shared_ptr<UILabel> nameLabel, phoneLabel, dateLabel;
    std::shared_ptr<UIButton> expandingButton;

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void expand();

protected:
    // Leaves the subviews null; initWithReuseIdentifier runs build, which setApplicant and
    // layoutSubviews rely on.
    explicit RZSignUpHeaderView(std::optional<std::string> reuseIdentifier);
    void build();

private:
    std::shared_ptr<RZSignUpApplicant> m_applicant;
};
