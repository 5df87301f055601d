// A board on the offscreen platform over a stepped clock, with an environment
// that records what is spoken, beeped, played and posted as a click.
#pragma once

#include "fakes/script_objects.h"
#include "games/board/board.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv::test {

struct RecordingEnvironment final : BoardEnvironment {
    std::map<std::string, std::string> texts{{"_app_out_of", "%d out of %d"}};
    std::map<std::string, int> init{{"spec_mode", 1}, {"specmode_click", 0}, {"specmode_speech", 1}};
    std::vector<std::string> spoken, sounds;
    int beeps = 0;
    std::function<void()> pending;

    std::string langText(std::string_view key) override
    {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string(key) : it->second;
    }
    void speak(const std::string& text, bool, int) override { spoken.push_back(text); }
    void playSound(std::string_view name) override { sounds.emplace_back(name); }
    void beep() override
    {
        ++beeps;
        spoken.push_back("<beep>");
    }
    void postClick(std::function<void()> click) override { pending = std::move(click); }
    bool initBool(std::string_view name, bool fallback) override { return initInt(name, fallback) != 0; }
    int initInt(std::string_view name, int fallback) override
    {
        auto it = init.find(std::string(name));
        return it == init.end() ? fallback : it->second;
    }
    void setInitBool(std::string_view name, bool value) override { init[std::string(name)] = value; }
    TConfigSection* configSection(const std::string&) override { return nullptr; }

    // The request pump's next cycle.
    void runPostedClick()
    {
        auto click = std::move(pending);
        pending = nullptr;
        if (click)
            click();
    }
    std::vector<std::string> takeSpoken() { return std::exchange(spoken, {}); }
};

struct BoardWorld : ::testing::Test {
    FakeHost host;
    std::shared_ptr<RecordingEnvironment> env = std::make_shared<RecordingEnvironment>();
    TBoard* board = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override
    {
        host.window.resize(400, 300);
        host.window.show();
        board = host.make<TBoard>(ControlOwner(&host.window), "game", ControlLayout{}, &host, env);
        board->Init();
        board->native()->resize(400, 300);
        QApplication::processEvents();
    }

    // A region of `count` items 20 pixels wide in a row at `top`, captioned by `captions`.
    TBoardRegion* row(const std::string& name, int top, const std::vector<std::string>& captions)
    {
        TBoardRegion* r = board->add(name, 0, top, 400, 40, {}, {});
        for (std::size_t i = 0; i < captions.size(); ++i) {
            TBoardItem* item = r->add(captions[i], static_cast<int>(i) * 30, 5, 20, 20, {}, {});
            item->caption = captions[i];
            item->onClick = EventHandler([this](EventArgs& args) {
                clicks.push_back(qobject_cast<TBoardItem*>(std::get<TScriptObject*>(args[0]))->caption);
            });
        }
        return r;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(board->native(), k, modifiers);
    }
};

} // namespace qv::test
