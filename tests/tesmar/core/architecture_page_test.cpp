// docs/architecture.md held against the tree: every room of tesmar/ is on the page, and its
// arrows are exactly what the CMake files link, so the page cannot drift from the code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Arrows = std::map<std::string, std::set<std::string>>;

// The repository's top folder, named by the build: __FILE__ is relative where ccache rewrites
// paths, and the test runs elsewhere.
const fs::path kTop = BENCH_SOURCE_DIR;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Ours(const std::string& name) {
    return name.rfind("tesmar_", 0) == 0 || name.rfind("emu_recorder", 0) == 0;
}

// The parenthesised arguments of every call of `command` in a CMake text, as words.
std::vector<std::vector<std::string>> Calls(const std::string& text, const std::string& command) {
    std::vector<std::vector<std::string>> calls;
    const std::string opening = command + "(";
    for (auto at = text.find(opening); at != std::string::npos;
         at = text.find(opening, at + opening.size())) {
        const auto from = at + opening.size();
        const auto to = text.find(')', from);
        std::istringstream words(text.substr(from, to - from));
        std::vector<std::string> call;
        for (std::string word; words >> word;) {
            call.push_back(word);
        }
        calls.push_back(call);
    }
    return calls;
}

// What the libraries of tesmar/ and the recorder emulator link of the tree, from their CMake
// files (the libraries only, not the programs).
Arrows ArrowsOfTheTree() {
    std::set<std::string> libraries;
    std::map<std::string, std::set<std::string>> links;
    for (const fs::path& root : {kTop / "tesmar", kTop / "emulators" / "recorder"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().filename() != "CMakeLists.txt") {
                continue;
            }
            const std::string text = Read(entry.path());
            for (const auto& call : Calls(text, "add_library")) {
                if (call.size() > 1 && Ours(call[0]) && call[1] != "OBJECT") {
                    libraries.insert(call[0]);
                }
            }
            for (const auto& call : Calls(text, "target_link_libraries")) {
                for (std::size_t i = 1; i < call.size(); ++i) {
                    if (Ours(call[i]) && call[i] != "tesmar_resources_objects") {
                        links[call[0]].insert(call[i]);
                    }
                }
            }
        }
    }
    Arrows arrows;
    for (const std::string& name : libraries) {
        arrows[name] = links[name];
    }
    return arrows;
}

// The arrows block of the page: "a -> b, c" a line.
Arrows ArrowsOfThePage(const std::string& page) {
    Arrows arrows;
    const auto start = page.find("## Arrows");
    const auto open = page.find("```", start);
    const auto close = page.find("```", open + 3);
    std::istringstream lines(page.substr(open + 3, close - open - 3));
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" ->");
        if (arrow == std::string::npos) {
            continue;
        }
        std::set<std::string>& to = arrows[line.substr(0, arrow)];
        std::istringstream names(line.substr(arrow + 3));
        for (std::string name; std::getline(names, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) {
                to.insert(name);
            }
        }
    }
    return arrows;
}

TEST(ArchitecturePage, NamesEveryRoomOfTesmar) {
    const std::string page = Read(kTop / "docs" / "architecture.md");
    ASSERT_FALSE(page.empty());
    for (const auto& entry : fs::directory_iterator(kTop / "tesmar")) {
        if (entry.is_directory()) {
            const std::string room = "`tesmar/" + entry.path().filename().string() + "`";
            EXPECT_NE(page.find(room), std::string::npos) << room << " is not on the page";
        }
    }
}

TEST(ArchitecturePage, ItsArrowsAreTheLinksOfTheTree) {
    const Arrows tree = ArrowsOfTheTree();
    const Arrows page = ArrowsOfThePage(Read(kTop / "docs" / "architecture.md"));
    ASSERT_FALSE(tree.empty());
    for (const auto& [library, links] : tree) {
        const auto shown = page.find(library);
        if (shown == page.end()) {
            ADD_FAILURE() << library << " has no line among the arrows";
            continue;
        }
        EXPECT_EQ(shown->second, links) << library;
    }
    for (const auto& [library, links] : page) {
        EXPECT_TRUE(tree.count(library)) << library << " is on the page but not in the tree";
    }
}

}  // namespace
