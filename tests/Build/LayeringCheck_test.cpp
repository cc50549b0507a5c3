// The layering check on a small tree of two frameworks and an app library: a clean tree passes, and
// each way of breaking the layering fails with a message naming the file and the broken rule.
#include "support/FolioTest.h"

#include <cstdio>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// What one run of the check gave back: its exit code and everything it printed.
struct Outcome {
    // Stays -1 when the command could not be started or did not exit normally, which matches
    // neither the 0 nor the 1 the tests expect.
    int status = -1;
    std::string output;
};

// A tree of two frameworks (Foundation, UIKit) and an app library, written out and checked.
struct Tree {
    // file (relative to the tree) -> text
    std::map<std::string, std::string> files {
        { "Platform/Foundation/Json.h", "#pragma once\n#include <string>\n" },
        { "Platform/Foundation/Json.cpp", "#include <Foundation/Json.h>\n" },
        { "Platform/UIKit/UIView.h", "#pragma once\n#include <Foundation/Json.h>\n" },
        { "Platform/UIKit/UIView.cpp", "#include <UIKit/UIView.h>\n#include \"UIView.h\"\n#include <cairo.h>\n" },
        { "Classes/Main/Tools/RZTool.h", "#pragma once\n" },
        { "Classes/Main/Tools/RZTool.cpp", "#include <Main/Tools/RZTool.h>\n#include <UIKit/UIView.h>\n" },
        { "Classes/Main/Controller/RZScreen.h", "#pragma once\n#include <Main/Tools/RZTool.h>\n" },
        { "Classes/Main/Category/UIView+Look.cpp", "#include <UIKit/UIView.h>\n" },
    };
    // library -> its declared dependencies
    std::map<std::string, std::vector<std::string>> deps {
        { "Foundation", {} },
        { "UIKit", { "Foundation", "PkgConfig::CAIRO" } },
        { "App", { "UIKit" } },
    };

    // Writes the tree and a manifest describing it under tempDir, runs the Python check on both
    // and collects the result. The edits a test makes to files and deps must come before this
    // call, since both are read here.
    Outcome check(const std::filesystem::path& tempDir)
    {
        const auto root = tempDir / "tree";
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        // The manifest lies beside the tree, not in it. Each line is a library, a keyword and one
        // value, such as "UIKit deps Foundation".
        std::ofstream manifest(tempDir / "layering.txt");
        // Describes one library from its folder, its include roots and its entry in deps. The
        // listfile path is only named; the tree holds no CMakeLists.txt.
        auto library = [&](const std::string& name, const std::string& dir, std::vector<std::string> roots) {
            manifest << name << " listfile " << (root / dir / "CMakeLists.txt").string() << "\n";
            for (const auto& r : roots)
                manifest << name << " roots " << (root / r).string() << "\n";
            // A library without dependencies gets no deps line at all.
            for (const auto& d : deps[name])
                manifest << name << " deps " << d << "\n";
            // Files belong to a library by path prefix. The added slash keeps a folder whose name
            // merely begins the same from matching.
            for (const auto& [path, text] : files)
                if (path.rfind(dir + "/", 0) == 0)
                    manifest << name << " files " << (root / path).string() << "\n";
        };
        library("Foundation", "Platform/Foundation", { "Platform" });
        library("UIKit", "Platform/UIKit", { "Platform" });
        // Only App has Classes among its roots, which is why a framework including a header from
        // there is reported as unable to see it.
        library("App", "Classes", { "Classes", "Platform" });
        // Closing flushes the text to disk; otherwise the check could start on a partly written
        // manifest.
        manifest.close();

        // The quotes keep paths with spaces whole, and 2>&1 is needed because popen captures
        // standard output only.
        const std::string command = std::string("'") + FOLIO_PYTHON + "' '" + FOLIO_LAYERING_CHECK + "' '"
            + (tempDir / "layering.txt").string() + "' '" + root.string() + "' 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return outcome;
        char buffer[4096];
        // Reads until the end of the output before closing, so the check never writes to a pipe
        // that is already shut.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            outcome.output.append(buffer, n);
        // pclose gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256
        // and has to be unpacked.
        int status = pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
};

using LayeringCheckTest = FolioTest;

// The baseline for the cases below: as the unchanged tree passes, a failure there comes from the
// one edit made. Requiring the closing message as well means that a script exiting with 0 without
// a word does not count as a pass.
TEST_F(LayeringCheckTest, ACleanTreePasses)
{
    auto outcome = Tree {}.check(tempDir);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("every include declared"), std::string::npos) << outcome.output;
}

TEST_F(LayeringCheckTest, EachBrokenRuleFailsNamingTheFileAndTheRule)
{
    // One edit to a clean tree and the text the output must contain; other output around that text
    // is allowed.
    struct Case {
        const char* what;
        std::function<void(Tree&)> breakIt;
        const char* expected;
    };
    const std::vector<Case> cases {
        { "a framework including app code",
            [](Tree& t) { t.files["Platform/Foundation/Json.cpp"] += "#include <Main/Tools/RZTool.h>\n"; },
            "Platform/Foundation/Json.cpp:2: Foundation includes <Main/Tools/RZTool.h> from Classes/, which Foundation cannot see" },
        { "a framework including one it does not declare",
            [](Tree& t) { t.files["Platform/Foundation/Json.cpp"] += "#include <UIKit/UIView.h>\n"; },
            "Platform/Foundation/Json.cpp:2: Foundation includes <UIKit/UIView.h> of UIKit, which Foundation does not declare" },
        { "a library reached only through another one",
            [](Tree& t) { t.files["Classes/Main/Tools/RZTool.cpp"] += "#include <Foundation/Json.h>\n"; },
            "Classes/Main/Tools/RZTool.cpp:3: App includes <Foundation/Json.h> of Foundation, which App does not declare" },
        { "a declared library nobody includes",
            [](Tree& t) { t.deps["App"].push_back("Foundation"); },
            "App declares Foundation, but none of its files includes it" },
        { "an outside header whose library is not declared",
            [](Tree& t) { t.deps["UIKit"] = { "Foundation" }; },
            "Platform/UIKit/UIView.cpp:3: UIKit includes <cairo.h> of PkgConfig::CAIRO, which UIKit does not declare" },
        { "a declared outside library nobody includes",
            [](Tree& t) { t.deps["UIKit"].push_back("PkgConfig::QRENCODE"); },
            "UIKit declares PkgConfig::QRENCODE, but none of its files includes it" },
        { "a tool including a controller",
            [](Tree& t) { t.files["Classes/Main/Tools/RZTool.cpp"] += "#include <Main/Controller/RZScreen.h>\n"; },
            "Classes/Main/Tools/RZTool.cpp:3: a tool includes the controller <Main/Controller/RZScreen.h>" },
        { "a category including a tool",
            [](Tree& t) { t.files["Classes/Main/Category/UIView+Look.cpp"] += "#include <Main/Tools/RZTool.h>\n"; },
            "Classes/Main/Category/UIView+Look.cpp:2: a category includes the tool <Main/Tools/RZTool.h>" },
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps one edit from leaking into the next.
        Tree tree;
        c.breakIt(tree);
        // The distance from the start of the vector is the case's index, which works only because
        // c is a reference into it. The cases get folders 0 to 7, so files of an earlier one
        // cannot mix in.
        const auto dir = tempDir / std::to_string(&c - cases.data());
        std::filesystem::create_directories(dir);
        auto outcome = tree.check(dir);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure.
        EXPECT_EQ(outcome.status, 1) << c.what << "\n" << outcome.output;
        // An uncaught Python exception exits with 1 too, so it is this text that ties the failure
        // to the intended rule.
        EXPECT_NE(outcome.output.find(c.expected), std::string::npos) << c.what << "\n" << outcome.output;
    }
}

} // namespace
