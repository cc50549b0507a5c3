#pragma once
// One row of a grouped settings table: its title, its grey subtitle, its kind (what shows at its
// right end), the screen a tap opens and, for the work rows, the work being edited.
#include <Main/Model/RZWorkList.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIViewController;

class RZSettingModel {
public:
    std::optional<std::string> title;
    // Reading it turns an effect or gesture key into its label and keeps the label; anything but a
    // text reads as "".
    const std::string& subttile();
    void setSubttile(const std::optional<std::string>& text) { m_subttile = text; }
    // The screen the table makes and pushes when the row is tapped; none for rows that open nothing.
    std::function<std::shared_ptr<UIViewController>()> destVc;
    std::function<void()> operation;
    // 0 colour, 1 single choice with a tick, 2 subtitle and arrow, 3 work card, 4 cover, 5 work
    // title, 6 work description, 7 praise switch; other values show like 2.
    int64_t RightType = 0;
    std::optional<std::string> contount;
    std::optional<int64_t> ID;
    std::optional<std::string> color;
    bool selected = false;
    std::optional<std::string> backgroundColor;

    // The published-works entry of the "SettingWorkID" work, fetched afresh on every read.
    std::shared_ptr<RZWorkList> list();
    // Heights of the work's title and description in the 15-point system font within 166 points.
    double titltHeight();
    double descriptionHeight();

    // The label of an effect or gesture key, or nullopt for any other text.
    static std::optional<std::string> labelOfKey(const std::string& key);
    // The work the settings screens are about (the user default "SettingWorkID").
    static int64_t settingWorkID();

private:
    std::optional<std::string> m_subttile;
    std::string m_read;
    std::shared_ptr<RZWorkList> m_list;
};
