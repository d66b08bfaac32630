// Shared set-up for the screen tests: every global the screens touch back at its start value,
// and a scratch working directory so high-score files land nowhere else.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "screens/Cutscene.h"

// A highlighted entry, the keys of one frame, and the entry highlighted afterwards.
struct SelectionCase {
    int start;
    std::vector<int> codes;
    int selection;
};

class ScreensTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one Update of the screen with the given key codes.
    bool Press(GameScreen& screen, std::vector<int> codes, float dt = 1.0f / 60);
    GameScreen* Active() const;
    std::string Scratch(const char* name) const { return dir + "/" + name; }
    // Flat levels level00.map to level03.map in the scratch directory, told apart by their
    // column counts.
    void WriteLevels();
    static int LevelColumns(int n) { return 300 + 10 * n; }

    ScratchDir scratch{"screens"};
    std::string dir; // the scratch folder, the working directory during the test
    std::string oldDir;
    std::vector<int> frameKeys;
    ScriptLine savedReply{};
};

// The same, with the four level files in the scratch directory: for the screens that load them.
class LevelsTest : public ScreensTest {
  protected:
    void SetUp() override;
};
