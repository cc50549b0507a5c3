#pragma once
// The engine tests use: it fetches pages over HTTP (or reads file URLs), keeps the page's text and
// plays the page's side under test control. It records every script the app evaluates and every
// navigation the page asked for, answers scripts from a table (document.title from the page's
// <title>), follows the page's own "location.href = '...'" style redirects once loaded, and lets a
// test click the page's links. A page may declare answers for scripts (a JSON block, see
// pageScriptAnswer), so scripts the app runs in it navigate as the page would.
#include <UIKit/UIWebViewEngine.h>

#include <map>

class ScriptableWebEngine : public UIWebViewEngine {
public:
    static std::shared_ptr<ScriptableWebEngine> create() { return makeObject<ScriptableWebEngine>(); }

    void fetch(const HTTPRequest& request, FetchDone done) override;
    void cancelFetch() override;
    void showDocument(const WebDocument& document) override;
    std::string evaluateScript(const std::string& script) override;
    std::string documentTitle() const override;

    // --- The page's side, for tests ---
    // Answers for scripts, by exact text.
    std::map<std::string, std::string> scriptResults;
    // Consulted before the table; nullopt falls through.
    std::function<std::optional<std::string>(const std::string&)> scriptHandler;
    // Every script evaluated, in order.
    std::vector<std::string> evaluatedScripts;
    struct Navigation {
        std::string URL;
        UIWebViewNavigationType type;
        bool allowed;
    };
    // Every navigation the page asked for, with the web view's answer.
    std::vector<Navigation> navigations;
    // Every request fetched, with its headers as sent.
    std::vector<HTTPRequest> requests;

    const WebDocument& document() const { return m_document; }
    // The absolute addresses of the page's <a href> links, in page order.
    std::vector<std::string> links() const;
    // The page follows a link (a user tap). False when the page has no such link or it was refused.
    bool clickLink(const std::string& href);
    // The page navigates by script (window.location = URL). Returns whether it went ahead.
    bool navigate(const std::string& URL, UIWebViewNavigationType type = UIWebViewNavigationTypeOther);

protected:
    ScriptableWebEngine() = default;
    // The answer a page declares for a script in a JSON block
    // <script type="application/x-script-answers">{"script": {"result": "…", "navigate": "URL"}}</script>
    // (exact script text; "navigate" moves the page there in a later turn), or nullopt.
    std::optional<std::string> pageScriptAnswer(const std::string& script);

private:
    std::shared_ptr<HTTPTask> m_task;
    uint64_t m_generation = 0;
    WebDocument m_document;
};
