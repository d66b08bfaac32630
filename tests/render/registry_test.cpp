// The texture registry's keys, and gl_install_textures on datafiles that need no OpenGL.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdint>

#include "render/GlCompat.h"
#include "platform/Datafile.h"

namespace {

// The first three keys differ only above bit 31, so a registry that cut keys to 32 bits would
// merge them and end up with three entries, not five.
TEST(TextureRegistry, KeysAreDistinctOverTheirFullWidth) {
    if (sizeof(uintptr_t) < 8)
        GTEST_SKIP() << "addresses fit in 32 bits here";
    // Two bitmap addresses whose low 32 bits agree, and a datafile index equal to those bits.
    const uintptr_t low = 0x12345678u;
    const uintptr_t keys[] = {low, (uintptr_t(1) << 32) | low, (uintptr_t(0x7fff) << 32) | low,
                              uintptr_t(5), uintptr_t(0)};
    TextureRegistry reg;
    unsigned name = 1;
    for (uintptr_t k : keys)
        reg[k] = name++;
    // Checked before reading back, because operator[] would add any key that was absent.
    ASSERT_EQ(reg.size(), std::size(keys));
    name = 1;
    for (uintptr_t k : keys)
        EXPECT_EQ(reg[k], name++) << std::hex << k;
}

TEST(TextureRegistry, UnknownKeysAreEnteredWithTextureZero) {
    TextureRegistry reg;
    EXPECT_EQ(reg[42], 0u);
    EXPECT_EQ(reg.count(42), 1u);
}

// data and texture are globals, so each test starts with an empty registry and the old data
// pointer returns afterwards; a test may have aimed it at a local array.
class InstallTextures : public testing::Test {
  protected:
    void SetUp() override {
        saved = data;
        texture.clear();
    }
    void TearDown() override {
        data = saved;
        texture.clear();
    }
    DATAFILE* saved = nullptr;
};

TEST_F(InstallTextures, WithoutADatafileKeepsTheOldEntries) {
    texture[3] = 7;
    texture[0xdeadbeef] = 7;
    data = nullptr;
    gl_install_textures();
    // Counted first, since reading texture[3] could itself insert an entry.
    EXPECT_EQ(texture.size(), 2u);
    EXPECT_EQ(texture[3], 7u);
}

// The stale entry must go though nothing replaces it. With no DAT_BITMAP before the DAT_END
// terminator there is no texture to create.
TEST_F(InstallTextures, ADatafileWithoutBitmapsEmptiesTheRegistry) {
    static char sample_bytes[4] = {};
    DATAFILE objects[] = {
        {sample_bytes, DAT_DATA, sizeof sample_bytes, nullptr},
        {sample_bytes, DAT_SAMPLE, sizeof sample_bytes, nullptr},
        {nullptr, DAT_END, 0, nullptr},
    };
    texture[1] = 9;
    data = objects;
    gl_install_textures();
    EXPECT_TRUE(texture.empty());
}

} // namespace
