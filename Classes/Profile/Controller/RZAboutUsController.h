#pragma once
// The screen "关于我们": the app's logo and build version, three contact lines (e-mail, web site,
// WeChat service account) and a rights line. A tap on the site line opens the site in the system
// browser; a tap on the WeChat line copies the account id and says so. The contact values and the
// company's name come from the bundle's configuration file "AboutUs.json".
#include <UIKit/UIViewController.h>

#include <array>
#include <memory>
#include <string>

class RZChooseModelNavBar;
class UIImageView;
class UILabel;
class UITapGestureRecognizer;

class RZAboutUsController : public UIViewController {
public:
    // The values of "AboutUs.json" ("Email", "WebSite", "WeChatId", "Company"); empty texts when the
    // file or a key is missing.
    struct Contacts {
        std::string email;
        std::string webSite;
        std::string weChatId;
        std::string company;
    };
    static Contacts contacts();

    static std::shared_ptr<RZAboutUsController> create();

    std::shared_ptr<RZChooseModelNavBar> customNar;
    std::shared_ptr<UIImageView> logoImageView;
    std::shared_ptr<UILabel> versionLabel;
    // The four information lines by their tag: 0 e-mail, 1 web site, 2 WeChat, 3 rights.
    std::array<std::weak_ptr<UILabel>, 4> infoLabels;

    void click(UITapGestureRecognizer& tap);
    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    RZAboutUsController() = default;

private:
    void addNar();
    void stupSubViews();
};
