#pragma once
// What the work pages and the app say to each other: the "folioapp:" links the edit preview acts
// on, the scripts it runs in the page, and the viewer's "folioiosapp:" share data links. Links are
// read only from documents of the configured service hosts; a link counts only when its address
// begins with the scheme text, and a command word matches exactly (it ends at ':', '?', '/', '#' or
// the end of the address).
#include <Foundation/NSURL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace RZPreviewBridge {

// The preview's scripts.
inline constexpr const char* stopAudio = "window.stopAudio()";
inline constexpr const char* defineShowAlert = "function showAlert(cmd) {var url=\"folioapp://page/\"+ cmd;document.location =url;}";
inline constexpr const char* askCurrentPage = "showAlert(window.curPageIndex)";
inline constexpr const char* completeAnimationEdit = "folio.completeAnimationEdit()";
inline constexpr const char* cancelAnimationEdit = "folio.cancelAnimationEdit()";

// The viewer's hook scripts, run in this order after every load.
inline constexpr const char* hookScript1 = "document.onFolioDataLoad = function showAlert(cmd) {var url=\"folioiosapp:\"+cmd+\":\"+\"$\"+document.title+\"$\"+document.description+\"$\"+document.thumbnail;document.location =url;}";
inline constexpr const char* hookScript2 = "function click() {showAlert(\"comeback\")}";
inline constexpr const char* hookScript3 = "click()";

// Whether the address's host is one of the service's (main, social, sign-in, message, log, image,
// music, help bases of the configuration).
bool isServiceHost(const std::shared_ptr<NSURL>& url);

// The sign-in for a service page: "_token" with the signed-in user's token, a session cookie of the
// page's host (path "/"). Nothing for a foreign host or when nobody is signed in (a cookie set
// earlier stays until sign-out deletes it).
void setTokenCookie(const std::shared_ptr<NSURL>& url);

enum class LinkKind {
    Web,            // not a "folioapp:" link: followed
    PageReturn,     // "folioapp://page/<index>": back to the editor at that page, not followed
    StartAnimation, // "folioapp:startAnimationEdit": the page-effect edit mode, followed
    SelectAnimation,// "folioapp:selectAnimation:<page>$<effect>": the effect request, followed
    OtherApp,       // any other "folioapp:" link: nothing, followed
};

struct Link {
    LinkKind kind = LinkKind::Web;
    int64_t pageIndex = 0; // PageReturn
    int64_t pageID = 0;    // SelectAnimation
    int64_t effectID = 0;  // SelectAnimation
};

// The preview's reading of a navigation address (the full text).
Link readLink(const std::string& address);

// The page index of a page-return link: the last path component read as a floating-point number
// and truncated toward zero (0 when it is no number).
int64_t pageIndexOf(const std::string& address);

// The share data of a "folioiosapp:" link: pieces 1–3 at "$" (title and description with their
// percent escapes removed, the thumbnail unchanged). nullopt for an address that does not begin
// with "folioiosapp:" or has fewer than four pieces; with more, the thumbnail is the last piece.
struct ShareData {
    std::string title;
    std::string description;
    std::string thumbnail;
};
std::optional<ShareData> readShareData(const std::string& address);

} // namespace RZPreviewBridge
