#pragma once
// Answers the alerts and action sheets on screen the way a finger would: by tapping the button
// views drawn in their alert-level window.
#include <memory>
#include <optional>
#include <string>

class HeadlessHost;
class UIAlertView;
class UIActionSheet;

namespace AlertDriver {
// The front alert or sheet, or nullptr.
std::shared_ptr<UIAlertView> frontAlert();
std::shared_ptr<UIActionSheet> frontSheet();
// Taps the front alert's button with this title (or index); false when there is none. The host
// lays the screen out first, taps, and lets the fade-out run.
bool tapAlertButton(HeadlessHost& host, const std::string& title);
bool tapAlertButtonAtIndex(HeadlessHost& host, long index);
bool tapSheetButton(HeadlessHost& host, const std::string& title);
bool tapSheetButtonAtIndex(HeadlessHost& host, long index);
} // namespace AlertDriver
