// A host object that acts as TStrings gets the standard members through TfsStrings.

#include "engine/host/strings_access.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::engine::test {
namespace {

// Stands for a list control's items: plain lines, no objects.
class ListItems : public TfsStrings {
public:
    // get, put and remove index the vector as given; the test expects an out-of-range Delete or
    // Insert to end as a script error instead.
    std::size_t count() const override { return lines.size(); }
    std::string get(std::size_t i) const override { return lines[i]; }
    void put(std::size_t i, std::string text) override { lines[i] = std::move(text); }
    void insert(std::size_t i, std::string text) override
    {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(text));
    }
    void remove(std::size_t i) override { lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i)); }
    std::vector<std::string> lines;
};

struct HostList {
    ListItems items;
    // The class name given here is the one the freed-object error reports, as in "TListItems.Add".
    ObjectAnchor anchor{&items, "TListItems"};
    // Points the anchor at items so that the script's TStrings members read and write this list.
    HostList() { anchor.setStrings(&items); }
};

class HostStrings : public ::testing::Test {
protected:
    HostStrings()
    {
        print.install(script);
        // TListItems is declared as a descendant of TStrings before Items is added, so the object
        // gets the standard TStrings members.
        script.addClass("TListItems", "TStrings");
        script.addObject("Items", list->anchor.value());
    }
    TfsScript script;
    PrintHost print;
    // Held by pointer so AFreedHostListIsAScriptError can destroy the list while the script still
    // knows Items.
    std::unique_ptr<HostList> list = std::make_unique<HostList>();
};

TEST_F(HostStrings, StandardMembersWorkOnTheHostList)
{
    EXPECT_EQ(
        runSource(script,
                  "var s: TStrings; begin"
                  "  Items.Add('b'); Items.Add('c'); Items.Insert(0, 'a');"
                  "  Items[2] := 'C'; Items.Strings[1] := 'B';"
                  "  Print(IntToStr(Items.Count) + ' ' + Items[0] + Items.Strings[1] + Items[2]);"
                  "  Print(IntToStr(Items.IndexOf('c')) + ' ' + Items.CommaText);"
                  "  Items.Delete(1); Items.Exchange(0, 1);"
                  "  Items.Values['key'] := 'v 1';"
                  "  Print(Items.Names[2] + '=' + Items.Values['key'] + ' ' + IntToStr(Items.IndexOfName('KEY')));"
                  "  s := Items; s.Text := 'x' + #13#10 + 'y';"
                  "  Print(s.CommaText + ' ' + IntToStr(s.Count));"
                  "  Items.Clear; Items.CommaText := 'p, \"q r\"';"
                  "  Print(Items[1] + '|' + IntToStr(Items.Count));"
                  "end."),
        "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"3 aBC", "2 a,B,C", "key=v 1 2", "x,y 2", "q r|2"}));
    EXPECT_EQ(list->items.lines, (std::vector<std::string>{"p", "q r"}));
}

TEST_F(HostStrings, FaultsAreScriptErrors)
{
    // Each position is the Items whose member fails: column 7 in the first statement, column 23 in
    // the second.
    const std::pair<const char*, const char*> cases[] = {
        {"begin Items.Delete(0); end.", "List index out of bounds (0) at 1:7"},
        {"begin Items.Insert(2, 'x'); end.", "List index out of bounds (2) at 1:7"},
        {"begin Items.Add('a'); Items.Objects[0] := Items; end.", "This list keeps no objects at 1:23"},
        {"begin Items.SaveToFile('/tmp/x'); end.", "SAVETOFILE: scripts have no file access at 1:7"},
    };
    for (const auto& [source, error] : cases)
        EXPECT_EQ(runSource(script, source), error) << source;
}

TEST_F(HostStrings, AFreedHostListIsAScriptError)
{
    ASSERT_EQ(runSource(script, "procedure Use; begin Items.Add('x'); end; begin Use; end."), "");
    // Destroys the items and their anchor while the already compiled Use still refers to Items;
    // the call must fail, naming the anchor's class and the member called.
    list.reset();
    EXPECT_FALSE(script.callProcedure("Use", {}));
    EXPECT_EQ(script.errorMessage(), "Object was freed: TListItems.Add");
}

} // namespace
} // namespace qv::engine::test
