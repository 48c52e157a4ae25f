// The folders of src/task and src/common stand in floors: a room (a subfolder, or a source file
// with its header) stands above everything it includes, so no include runs from a lower room
// back up to a higher one. Checked at every folder level, as a reader sees the tree: at
// src/task its folders are the rooms, inside a folder its files and subfolders.
//
// Each level's figures are printed: its rooms, the arrows between them and those that run back
// up (where rooms include each other in a loop, the fewest that any floor order of them leaves),
// with the include lines that make each.
// QV_INCLUDE_GRAPH_ROOT=<checkout> measures another checkout the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    fs::path file; // the including file
    int line = 0;
    fs::path target;
};

bool is_source(const fs::path &p)
{
    const std::string e = p.extension().string();
    return e == ".h" || e == ".cpp";
}

fs::path source_root()
{
    const char *root = std::getenv("QV_INCLUDE_GRAPH_ROOT");
    return fs::path(root != nullptr && *root != '\0' ? root : QV_SOURCE_DIR);
}

// The project's includes are bare names ("lhframe.h"); the build's include folders decide
// which file a name is. Within one folder tree a header's name is its own, so a name found
// below the folder measured is that file, and one found nowhere below it lies outside.
std::vector<Include> includes_below(const fs::path &folder)
{
    std::map<std::string, std::vector<fs::path>> byName;
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && is_source(e.path())) {
            files.push_back(e.path());
            byName[e.path().filename().string()].push_back(e.path());
        }
    std::sort(files.begin(), files.end());
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const fs::path &f : files) {
        std::ifstream in(f);
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (!std::regex_search(text, m, kInclude))
                continue;
            const fs::path written(m[1].str());
            const auto found = byName.find(written.filename().string());
            if (found == byName.end())
                continue;
            // Two of a name: the one beside the includer, as the compiler takes it.
            fs::path target = found->second.front();
            for (const fs::path &c : found->second)
                if (c.parent_path() == f.parent_path())
                    target = c;
            out.push_back({f, line, target});
        }
    }
    return out;
}

// The room of a file at the level of `folder`: the subfolder it lies in, else its own name
// without the suffix (a source and its header are one room).
std::string room_of(const fs::path &folder, const fs::path &file)
{
    const fs::path rel = file.lexically_relative(folder);
    if (std::distance(rel.begin(), rel.end()) > 1)
        return rel.begin()->string() + "/";
    return rel.stem().string();
}

struct Level {
    std::string name;
    std::set<std::string> rooms;
    std::set<std::pair<std::string, std::string>> arrows;
    // The arrows that run back up however the rooms are floored (the fewest), each with the
    // include lines that make it.
    std::vector<std::pair<std::string, std::vector<std::string>>> backUp;
};

// The rooms of one loop floored so that the fewest arrows run back up: each order of them is
// tried, bottom up, over the sets of rooms already placed.
std::vector<std::pair<std::string, std::string>>
fewest_back_up(const std::vector<std::string> &loop, const std::set<std::pair<std::string, std::string>> &arrows)
{
    const size_t n = loop.size();
    std::vector<std::pair<std::string, std::string>> out;
    if (n > 20) { // too many to try: every arrow of the loop counts
        for (const auto &a : arrows)
            if (std::count(loop.begin(), loop.end(), a.first) && std::count(loop.begin(), loop.end(), a.second))
                out.push_back(a);
        return out;
    }
    auto arrow = [&](size_t a, size_t b) { return arrows.count({loop[a], loop[b]}) > 0; };
    const size_t all = size_t(1) << n;
    std::vector<int> best(all, 1 << 30);
    std::vector<int> top(all, -1);
    best[0] = 0;
    for (size_t placed = 0; placed < all; ++placed) {
        if (best[placed] == (1 << 30))
            continue;
        for (size_t v = 0; v < n; ++v) {
            if (placed & (size_t(1) << v))
                continue;
            // v goes above every room placed: their arrows to v run back up.
            int cost = best[placed];
            for (size_t u = 0; u < n; ++u)
                if ((placed & (size_t(1) << u)) && arrow(u, v))
                    ++cost;
            const size_t next = placed | (size_t(1) << v);
            if (cost < best[next]) {
                best[next] = cost;
                top[next] = int(v);
            }
        }
    }
    std::vector<size_t> order; // top down
    for (size_t s = all - 1; s != 0; s &= ~(size_t(1) << top[s]))
        order.push_back(size_t(top[s]));
    std::reverse(order.begin(), order.end()); // bottom up
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (arrow(order[i], order[j]))
                out.push_back({loop[order[i]], loop[order[j]]});
    return out;
}

Level measure(const fs::path &root, const fs::path &folder)
{
    Level level;
    level.name = folder.lexically_relative(root).string();
    const std::vector<Include> incs = includes_below(folder);
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && is_source(e.path()))
            level.rooms.insert(room_of(folder, e.path()));
    std::map<std::string, std::set<std::string>> next;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> lines;
    for (const Include &i : incs) {
        const std::string a = room_of(folder, i.file);
        const std::string b = room_of(folder, i.target);
        if (a == b)
            continue;
        level.arrows.insert({a, b});
        next[a].insert(b);
        lines[{a, b}].push_back(i.file.lexically_relative(root).string() + ":" + std::to_string(i.line) + " includes "
                                + i.target.filename().string());
    }
    // The loops: strongly connected rooms (Tarjan). Only an arrow within one can run back up.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> loops;
    int counter = 0;
    std::function<void(const std::string &)> visit = [&](const std::string &v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string &w : next[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] == index[v]) {
            std::vector<std::string> component;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                component.push_back(w);
            } while (w != v);
            if (component.size() > 1)
                loops.push_back(component);
        }
    };
    for (const std::string &r : level.rooms)
        if (!index.count(r))
            visit(r);
    for (const auto &loop : loops)
        for (const auto &a : fewest_back_up(loop, level.arrows))
            level.backUp.push_back({a.first + " -> " + a.second, lines[a]});
    return level;
}

// The folder and every folder below it.
std::vector<fs::path> levels_of(const fs::path &folder)
{
    std::vector<fs::path> out{folder};
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_directory())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void expect_floors(const char *top)
{
    const fs::path root = source_root();
    ASSERT_TRUE(fs::is_directory(root / top)) << (root / top).string();
    for (const fs::path &folder : levels_of(root / top)) {
        const Level level = measure(root, folder);
        size_t lineCount = 0;
        for (const auto &a : level.backUp)
            lineCount += a.second.size();
        std::cout << level.name << ": " << level.rooms.size() << " rooms, " << level.arrows.size() << " arrows, "
                  << level.backUp.size() << " running back up (" << lineCount << " include lines)\n";
        for (const auto &a : level.backUp) {
            std::cout << "  " << a.first << "\n";
            for (const std::string &l : a.second)
                std::cout << "    " << l << "\n";
        }
        EXPECT_TRUE(level.backUp.empty()) << level.name << ": an include runs back up";
    }
}

} // namespace

TEST(IncludeGraph, TaskFoldersStandInFloors)
{
    expect_floors("src/task");
}

TEST(IncludeGraph, CommonStandsInFloors)
{
    expect_floors("src/common");
}
