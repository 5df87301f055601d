// A board built by an interface script through the host API, played by keys:
// what is spoken, what the script's events see, and the calls that are refused.
#include "board_script_world.h"

namespace qv {
namespace {

// The main block runs only Build. Check is called later from the test. The item 'k' is added with
// data 7 and the event 'Painted'. Its onFocus handler 'Exclaim' appends '!' to whatever is about
// to be spoken for it.
constexpr const char* GameScript = R"(var B: TBoard; R: TBoardRegion; I: TBoardItem;
procedure Build; forward;
procedure Check; forward;
procedure Clicked(Sender: TObject); begin Speech.Text('clicked ' + R.Focused.Caption); end;
procedure Exclaim(Sender: TObject; var speak: string); begin speak := speak + '!'; end;
procedure Painted(Sender: TObject); begin Speech.Text('painted'); end;
procedure Build;
begin
  B := TBoard.Create(self, 'game');
  B.Width := 400; B.Height := 300;
  R := B.add('hand', 0, 0, 300, 50);
  R.Caption := 'Hand';
  R.OnClickItem := 'Clicked';
  B['hand'].add('a', 0, 0, 20, 20).Caption := 'Ace';
  I := R.add('k', 30, 0, 20, 20, 7, 'Painted');
  I.Caption := 'King';
  I.onFocus := 'Exclaim';
end;
procedure Check;
begin
  B.Refresh;
  if B.Items[0] = R then Speech.Text('found by index');
  if R.Items['  K '] = I then Speech.Text('found by name');
  if R.Items[5] = nil then Speech.Text('none');
  if R.IndexOfData(7) = 1 then Speech.Text('data');
  Speech.Text(IntToStr(I.absLeft) + ',' + IntToStr(R.Count) + ',' + IntToStr(B.count));
end;
begin
  Build;
end.)";

// Covers both paths: script queries on a board the script built, and key navigation that speaks
// through the script's own event handlers.
TEST_F(BoardScript, AScriptBuildsABoardThatIsPlayedByKeys)
{
    runMain(GameScript);
    ASSERT_TRUE(main->program().engineScript()->callProcedure("Check", {}));
    EXPECT_TRUE(errors().empty()) << errors()[0];
    // "30,2,1" comes from three values: absLeft is region left 0 plus item left 30, the region
    // holds 'a' and 'k', and the board holds one region. The lookup of '  K ' is expected to find
    // the item named 'k'.
    EXPECT_EQ(services.spoken(),
              (std::vector<std::string>{"painted", "found by index", "found by name", "none", "data", "30,2,1"}));
    // Down enters the region and speaks its caption. Each Right steps to the next item, and King
    // gets its '!' from Exclaim. Return clicks the focused item, so Clicked reads R.Focused.
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    // The click's speech is checked only after the request queues are pumped.
    request->ProcessQueues();
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"painted", "found by index", "found by name", "none",
                                                           "data", "30,2,1", "Hand", "Ace", "King!", "clicked King"}));
}

// Each procedure makes one hostile call against the region. The test calls them one at a time, in
// the order of its case table.
constexpr const char* BadBoardScript = R"(var B: TBoard; R: TBoardRegion;
procedure BadIndex; begin R.Delete(5); end;
procedure BadEvent; begin R.add('x', 0, 0, 10, 10, nil, 'Nope'); end;
procedure HugeIndex; begin R.Delete(10000000000); end;
procedure FreedItem; var I: TBoardItem; begin I := R.add('y'); R.Clear; I.Caption := 'z'; end;
procedure ForeignObject; begin R.Focused := B; end;
procedure BadList; begin if R.ExtractCardinalDataFromString('4|four|-4|5') then Speech.Text(IntToStr(R.Count)); end;
begin
  B := TBoard.Create(self, 'game');
  R := B.add('hand', 0, 0, 300, 50);
end.)";

TEST_F(BoardScript, HostileCallsAreScriptErrorsAndNothingBreaks)
{
    runMain(BadBoardScript);
    struct Case {
        const char* procedure;
        const char* report;
    };
    // An empty report means no error window is expected. For HugeIndex only the prefix is fixed,
    // so any text may follow it.
    const std::vector<Case> cases{
        {"BadIndex", "TBoardRegion.DELETE: Main Unit | Index out of bounds: 5"},
        {"BadEvent", "TBoardRegion.ADD: Main Unit | Method event not found: Nope"},
        {"HugeIndex", "TBoardRegion.DELETE: Main Unit | "},
        {"FreedItem", ""},
        {"ForeignObject", "TBoardRegion.FOCUSED: Main Unit | Invalid object: TBoard"},
        {"BadList", ""},
    };
    engine::TfsScript& script = *main->program().engineScript();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // Clearing the messages keeps each case's reports limited to its own call.
        host.windows.messages.clear();
        const bool ran = script.callProcedure(c.procedure, {});
        const auto reports = errors();
        // A freed item does not show a report. Instead the engine call fails and its error message
        // names the freed object.
        if (std::string(c.procedure) == "FreedItem") {
            EXPECT_FALSE(ran) << "a freed item is the script's error";
            EXPECT_NE(script.errorMessage().find("freed"), std::string::npos) << script.errorMessage();
        } else if (*c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(reports[0].starts_with(c.report)) << reports[0];
        } else {
            EXPECT_TRUE(reports.empty()) << reports[0];
        }
    }
    // Across all six calls, the only speech is BadList's count.
    EXPECT_EQ(services.spoken(), std::vector<std::string>{"2"});
}


// Four animations are started, and each calls Done when it ends. The first two values sum past the
// 32-bit range: R.Left plus I.Left would wrap from 2147483647 + 2147483647 to -2.
constexpr const char* FarAwayScript = R"(var B: TBoard; R: TBoardRegion; I: TBoardItem; Bmp: TBitmapImage;
procedure Done(Sender: TObject); begin Speech.Text('done'); end;
procedure Edges;
begin
  R.Left := 2147483647; R.Top := -2147483648;
  I.Left := 2147483647; I.Top := -2147483648;
  Speech.Text(IntToStr(I.absLeft) + ' ' + IntToStr(I.absTop));
  I.moveBitmap(Bmp, 2147483647, -2147483648, -2147483648, 2147483647, 100, 0, 'Done');
  R.moveBitmap(Bmp, 2147483647, 2147483647, -2147483648, -2147483648, 100, 0, 'Done');
  I.stretchBitmap(Bmp, 2147483647, -2147483648, 10, 10, 2147483647, 2147483647, 100, 0, 'Done');
  B.moveBitmap(Bmp, 2147483647, -2147483648, 0, 0, 100, 0, 'Done');
  B.Refresh;
end;
begin
  B := TBoard.Create(self, 'game');
  B.Width := 400; B.Height := 300;
  R := B.add('far', 0, 0, 100, 100);
  I := R.add('piece', 0, 0, 20, 20);
  Bmp := I.BitMap;
  self.Init;
end.)";

// Positions near the ends of the 32-bit range, added to where a region or an
// item is, stay at the nearest end instead of wrapping around.
TEST_F(BoardScript, AnimationsFarOffTheBoardPlayAndEnd)
{
    runMain(FarAwayScript);
    // The request pump runs the script's Init: animations play only then.
    for (int step = 0; step < 5 && !main->initialized(); ++step)
        request->ProcessQueues();
    ASSERT_TRUE(main->initialized());
    ASSERT_TRUE(main->program().engineScript()->callProcedure("Edges", {}));
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_EQ(newlySpoken(), std::vector<std::string>{"2147483647 -2147483648"});
    EXPECT_TRUE(board->animating());
    // Ten frames are expected to be enough for every animation to finish.
    for (int frame = 0; frame < 10; ++frame)
        host.factory.clock.advance(TSurface::FrameMs);
    // Done is spoken once per animation: two moves on the item and region, the stretch, and the
    // board move.
    EXPECT_EQ(newlySpoken(), std::vector<std::string>(4, "done"));
    EXPECT_FALSE(board->animating());
}

} // namespace
} // namespace qv
