// The source folders depend downward only. This test reads every `#include "…"`
// under src/ and reports a folder that includes one later in the layer order,
// a core folder that includes a window header (`ui/`, `app/`, `editor/`,
// `viewer/`), and a folder the order does not name (a new folder joins the list
// in src/CMakeLists.txt, which the build hands to this test).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string &text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The layer order: the core folders lowest first, then the folders on top
// (executables and windows), which all share the top rank.
struct TLayers {
    std::map<std::string, int> Rank;
    int Top = 0;

    static TLayers Parse(const std::string &core, const std::string &top) {
        TLayers l;
        int rank = 0;
        for (const auto &dir : Split(core, ','))
            l.Rank[dir] = rank++;
        l.Top = rank;
        for (const auto &dir : Split(top, ','))
            l.Rank[dir] = l.Top;
        return l;
    }
};

// Where a file or an included header sits: its top folder under src/, and
// whether it is window code (a `ui/` folder anywhere below the top folder).
struct TPlace {
    std::string Folder;
    bool Ui = false;
};

TPlace PlaceOf(const fs::path &relative) {
    TPlace p;
    auto it = relative.begin();
    if (it == relative.end())
        return p;
    p.Folder = it->string();
    for (++it; it != relative.end(); ++it)
        if (*it == "ui")
            p.Ui = true;
    return p;
}

// One finding per offending include: "record/x.h:3 includes \"sails/y.h\" (…)".
std::vector<std::string> CheckIncludes(const fs::path &srcRoot, const TLayers &layers) {
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> findings;
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(srcRoot))
        if (entry.is_regular_file()) {
            const auto ext = entry.path().extension();
            if (ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".in")
                files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end());

    for (const auto &file : files) {
        const fs::path rel = fs::relative(file, srcRoot);
        const TPlace from = PlaceOf(rel);
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) {
            findings.push_back(rel.generic_string() + ": a source file outside the source folders");
            continue;
        }
        const auto fromRank = layers.Rank.find(from.Folder);
        if (fromRank == layers.Rank.end()) {
            findings.push_back(rel.generic_string() + ": folder \"" + from.Folder +
                               "\" is not in the layer order (src/CMakeLists.txt)");
            continue;
        }
        const bool fromTop = from.Ui || fromRank->second >= layers.Top;

        std::ifstream in(file);
        std::string line;
        for (int lineNo = 1; std::getline(in, line); ++lineNo) {
            std::smatch m;
            if (!std::regex_search(line, m, includeLine))
                continue;
            const std::string target = m[1];
            // A header beside the file, or one the build generates, is no
            // folder dependency.
            if (fs::exists(file.parent_path() / target) || !fs::exists(srcRoot / target))
                continue;
            const TPlace to = PlaceOf(fs::path(target));
            const auto toRank = layers.Rank.find(to.Folder);
            const std::string where = rel.generic_string() + ":" + std::to_string(lineNo) + " includes \"" +
                                      target + "\"";
            if (toRank == layers.Rank.end()) {
                findings.push_back(where + ": folder \"" + to.Folder + "\" is not in the layer order");
                continue;
            }
            const bool toTop = to.Ui || toRank->second >= layers.Top;
            if (!fromTop && toTop)
                findings.push_back(where + ": the core includes window or executable code");
            else if (!fromTop && toRank->second > fromRank->second)
                findings.push_back(where + ": \"" + from.Folder + "\" may not include the later folder \"" +
                                   to.Folder + "\"");
            else if (fromTop && toTop && from.Folder != to.Folder && to.Folder == "cli")
                findings.push_back(where + ": the command-line tool is no library");
        }
    }
    return findings;
}

std::string Joined(const std::vector<std::string> &lines) {
    std::string all;
    for (const auto &l : lines)
        all += "  " + l + "\n";
    return all;
}

const TLayers &ProjectLayers() {
    static const TLayers layers = TLayers::Parse(RAV_CORE_LAYERS, RAV_TOP_LAYERS);
    return layers;
}

} // namespace

TEST(IncludeOrder, TheSourcesIncludeDownwardOnly) {
    const auto findings = CheckIncludes(fs::path(RAV_SOURCE_DIR) / "src", ProjectLayers());
    EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST(IncludeOrder, TheLayerOrderIsTheDocumentedOne) {
    const auto &l = ProjectLayers();
    const std::vector<std::string> core = {"core",  "xml",    "dataset", "resources", "fields",  "record", "form",
                                           "geometry", "offset", "sails", "diagram", "reports", "online"};
    for (size_t i = 0; i < core.size(); ++i) {
        ASSERT_TRUE(l.Rank.count(core[i])) << core[i];
        EXPECT_EQ(l.Rank.at(core[i]), static_cast<int>(i)) << core[i];
    }
    for (const char *top : {"cli", "app", "editor", "viewer"})
        EXPECT_EQ(l.Rank.at(top), l.Top) << top;
}

// A small tree with one clean folder and each kind of fault, checked by the
// same function: the test above would catch each of them in src/.
TEST(IncludeOrder, FindsEachKindOfFaultInAFixtureTree) {
    const fs::path root = fs::path(RAV_TEST_DATA_DIR) / "layering" / "src";
    const auto findings = CheckIncludes(root, ProjectLayers());
    const std::vector<std::string> expected = {
        "app/main_window.cpp:2 includes \"cli/commands.h\": the command-line tool is no library",
        "mystery/thing.h: folder \"mystery\" is not in the layer order (src/CMakeLists.txt)",
        "record/dat_record.cpp:3 includes \"sails/sail.h\": \"record\" may not include the later folder \"sails\"",
        "sails/sail.cpp:3 includes \"sails/ui/sail_window.h\": the core includes window or executable code",
        "xml/document.cpp:2 includes \"editor/editor.h\": the core includes window or executable code",
    };
    EXPECT_EQ(findings, expected) << Joined(findings);
}
