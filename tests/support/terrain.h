// Levels and clean characters for the characters' tests, built straight into the globals.
#pragma once

#include <gtest/gtest.h>

#include <vector>

// Float speeds and positions are single precision: compare them with room for rounding.
constexpr float EPS = 1e-3f;

// Makes the global level `columns` columns of the same height and ground kind.
void terrain_flat(int columns, int height, int kind = 0);
// Sets columns [first, last] of the global level to a height and kind.
void terrain_span(int first, int last, int height, int kind = 0);

// A fresh level of 200 flat grass columns at height 600, both characters as constructed,
// the level clock at 10 s, no screens, no keys held and no contact time pending.
class CharactersTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
