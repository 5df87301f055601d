// Sets and event arguments as the host reads them.

#include "engine/host/host_values.h"
#include "test_host.h"

#include <gtest/gtest.h>

namespace qv::engine::test {
namespace {

TEST(HostValues, SetsTravelAsArraysOfPowersOfTwo)
{
    TfsScript script;
    // Each member's bit is 2 to the power of its place counted from 0: raBelow is 1, giving 2, and
    // raAlignLeft is 11, giving 2048.
    script.addEnumSet(
        "TPositionRelativeToAnchorID",
        "raAbove, raBelow, raToStartOf, raToEndOf, raToLeftOf, raToRightOf, "
        "raAlignBaseline, raAlignTop, raAlignBottom, raAlignStart, raAlignEnd, raAlignLeft, raAlignRight");
    Variant got;
    script.addFunction("procedure Take(s : TPositionRelativeToAnchorID);", [&](HostCall& c) {
        got = c.args[0];
        return Variant();
    });
    ASSERT_EQ(runSource(script, "begin Take([raBelow, raAlignLeft]); end."), "");
    EXPECT_EQ(setToMask(got), 2u + 2048u);
    // maskToSet splits the mask back into one element per set bit, lowest first.
    Variant back = maskToSet(2 + 2048);
    ASSERT_EQ(back.arraySize(), 2u);
    EXPECT_EQ(back.items()[0].toInt(), 2);
    EXPECT_EQ(back.items()[1].toInt(), 2048);
    // nil reads as the empty set.
    EXPECT_EQ(setToMask(Variant::nil()), 0u);
}

TEST(HostValues, EventArgumentsNameProcedures)
{
    TfsScript script;
    std::vector<std::string> names;
    script.addType("TEvent", TypeKind::Variant);
    // The nil default lets Hook be called with no argument at all, as the last call below does.
    script.addFunction("procedure Hook(e : TEvent = nil);", [&](HostCall& c) {
        names.push_back(eventProcedureName(c.args[0]));
        return Variant();
    });
    ASSERT_EQ(runSource(script,
                        "procedure Done; begin end; begin Hook(@Done); Hook('Done'); Hook(nil); Hook(''); Hook; end."),
              "");
    // A routine pointer and a routine's name as text both give its name; nil, an empty string and
    // no argument all give an empty one.
    EXPECT_EQ(names, (std::vector<std::string>{"Done", "Done", "", "", ""}));
    EXPECT_TRUE(script.isProcedure(names[0]));
}

} // namespace
} // namespace qv::engine::test
