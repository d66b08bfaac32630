#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <string>
#include <vector>

#include "font_reference.h"
#include "shipped_content.h"
#include "terrain_reference.h"
#include "characters/Pig.h"
#include "gl_support.h"
#include "render/Text.h"
#include "screens/Cutscene.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "render/DisplaySetup.h"

namespace {

bool is_black(const Rgb& p) {
    return p.r < 40 && p.g < 40 && p.b < 40;
}

void clear_white() {
    gl_test_reset();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

TEST(ScreensDraw, ArrowPointsAtAnOffScreenChaser) {
    // The pig in the middle of the view; the arrow is centred at (400, 120).
    struct Case {
        const char* what;
        float farmerX, farmerY;
        int blackX, blackY; // on the arrow
        int clearX, clearY; // beside it
    } cases[] = {
        {"far right: head to the right", 8000, 500, 440, 120, 360, 120},
        {"far left: head to the left", 2000, 500, 360, 120, 440, 120},
        {"above: head upwards", 5000, -3000, 400, 75, 400, 165},
        {"near: shortest arrow", 6000, 500, 412, 120, 430, 120},
        {"very far: longest arrow", 25000, 500, 490, 120, 505, 120},
    };
    game.camX = 4600;
    game.camY = 200;
    player.x = 5000;
    player.y = 500;
    for (const Case& c : cases) {
        clear_white();
        chaser.x = c.farmerX;
        chaser.y = c.farmerY;
        game.DrawChaserLocator();
        EXPECT_TRUE(is_black(gl_test_pixel(c.blackX, c.blackY))) << c.what;
        EXPECT_FALSE(is_black(gl_test_pixel(c.clearX, c.clearY))) << c.what;
    }

    clear_white();
    chaser.x = 5100;
    chaser.y = 500;
    game.DrawChaserLocator();
    for (int x = 300; x < 500; x += 4)
        EXPECT_FALSE(is_black(gl_test_pixel(x, 120))) << "chaser in view, x " << x;
}

TEST(ScreensDraw, ChoiceMarkerStandsBesideTheHighlightedEntry) {
    const char* const path = GRUBBO_RUN_DIR "/fonts/vinet.ttf";
    if (!exists(path))
        GTEST_SKIP() << "no fonts in this build (content not built)";
    if (!ft)
        text_install();
    FONT* f = text_load_font(path, 18);
    ASSERT_NE(f, nullptr);
    fDialog = fMenu = fTitle = f;
    const int cy = SCREEN_H / 2;
    struct Case {
        int scene, line, count;
    } choices[] = {{0, AREA_CHOICE_LINE, 3}, {GAME_OVER_SCENE, RETRY_CHOICE_LINE, 2}};
    for (const Case& c : choices) {
        for (int sel = 0; sel < c.count; sel++) {
            cutscene.scene = c.scene;
            cutscene.line = c.line;
            cutscene.selection = sel;
            clear_white();
            cutscene.Draw(screen);
            const std::vector<Rgb> shot = gl_test_screen();
            for (int row = 0; row < c.count; row++) {
                // The marker's column, 70 to 95 px, in the band of each entry.
                int dark = 0;
                for (int y = cy + 40 + 20 * row; y < cy + 58 + 20 * row; y++)
                    for (int x = 68; x < 96; x++)
                        dark += is_black(shot[size_t(y) * SCREEN_W + x]);
                EXPECT_EQ(dark > 0, row == sel)
                    << "scene " << c.scene << " selection " << sel << " row " << row;
            }
        }
    }
    fDialog = fMenu = fTitle = nullptr;
    destroy_font(f);
}

namespace {

struct FontFile {
    FONT** slot;
    const char* name;
    int size;
};
const FontFile game_fonts[] = {
    {&fMenu, "vinet.ttf", 14}, {&fTitle, "GiddyupStd.ttf", 32}, {&fDialog, "HoboStd.ttf", 18}};

std::string font_path(const FontFile& f) {
    return std::string(GRUBBO_RUN_DIR) + "/fonts/" + f.name;
}

// The game's three fonts, loaded one way or the other, in fMenu, fTitle and fDialog while the
// object lives. Fonts converted the old way are drawn by AllegroGL glyph by glyph, as all text
// was drawn before it went out in one batch per string.
struct GameFonts {
    bool ok = true;
    explicit GameFonts(bool oldWay) {
        if (!ft)
            text_install();
        testing::internal::CaptureStdout();
        for (const FontFile& f : game_fonts) {
            *f.slot = oldWay ? font_converted_the_old_way(font_path(f).c_str(), f.size)
                             : text_load_font(font_path(f).c_str(), f.size);
            ok = ok && *f.slot;
        }
        testing::internal::GetCapturedStdout();
    }
    ~GameFonts() {
        for (const FontFile& f : game_fonts) {
            text_destroy_font(*f.slot);
            *f.slot = nullptr;
        }
    }
};

void clear_sky() {
    gl_test_reset();
    glClearColor(0.03125f, 0.75f, 0.9140625f, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

template <typename DrawFn> std::vector<Rgb> shot(DrawFn draw) {
    clear_sky();
    draw();
    return gl_test_screen();
}

// The first differing pixel and how many differ, or an empty string.
std::string compare(const std::vector<Rgb>& want, const std::vector<Rgb>& got) {
    size_t count = 0, first = 0;
    for (size_t i = 0; i < want.size(); i++)
        if (!(want[i] == got[i]) && count++ == 0)
            first = i;
    if (!count)
        return "";
    return std::to_string(count) + " pixels differ, the first at " +
           std::to_string(first % size_t(SCREEN_W)) + "," +
           std::to_string(first / size_t(SCREEN_W));
}

// The play screen as it was drawn: the level the plain way, the pigs, the arrow, and the HUD in
// AllegroGL's own text calls.
void draw_play_the_old_way() {
    terrain_reference::draw_reference(*level, game.camX, game.camY);
    player.Draw(screen, game.camX, game.camY);
    chaser.Draw(screen, game.camX, game.camY);
    glDisable(GL_TEXTURE_2D);
    game.DrawChaserLocator();
    text_color(0, 0, 0);
    text_print(fMenu, 24, 24, 0, "%s", hud_time(game.playTime).c_str());
    text_print(fMenu, 24, 48, 0, "Score: %d", player.score);
    const char* labels[] = {"Apples:", "Bananas:", "Carrots:", "Eggs:"};
    const int kinds[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; i++) {
        text_print_right(fMenu, SCREEN_W - 72, 24 + 24 * i, "%s", labels[i]);
        text_print_right(fMenu, SCREEN_W - 24, 24 + 24 * i, "%d", player.carried[kinds[i]]);
    }
}

// View k of 5 along the level, the pig in the middle on the ground, running faster from view
// to view; the chaser beside it or far behind (and the arrow shown).
void place_view(const Level& lv, int k) {
    const int width = int(lv.heights.size()) * COLUMN_WIDTH;
    game.camX = std::max(0, (width - SCREEN_W) * k / 4);
    const size_t col =
        std::min(lv.heights.size() - 1, size_t(game.camX + SCREEN_W / 2) / COLUMN_WIDTH);
    game.camY = lv.heights[col] - 2 * SCREEN_H / 3;
    player.x = float(game.camX + SCREEN_W / 2);
    player.y = float(lv.heights[col]);
    player.vx = k * 150.0f;
    chaser.x = player.x + (k % 2 ? 120 : -3000);
    chaser.y = player.y;
}

// Where the HUD's text may differ from the mipmapped text: its two corners.
bool in_hud(size_t i) {
    const int x = int(i % size_t(SCREEN_W)), y = int(i / size_t(SCREEN_W));
    return y < 24 + 4 * 24 && (x < 260 || x >= SCREEN_W - 200);
}

} // namespace

TEST(ScreensDraw, MenuAndDialogueDrawAsWithTheOldFontConversion) {
    if (!exists(font_path(game_fonts[0]).c_str()))
        GTEST_SKIP() << "no fonts in this build (content not built)";
    const ShippedMedia media;
    std::vector<Rgb> before[4], after[4];
    for (int now = 0; now < 2; now++) {
        const GameFonts fonts(now == 0);
        ASSERT_TRUE(fonts.ok);
        std::vector<Rgb>* out = now ? after : before;
        menu.selection = 2;
        out[0] = shot([] { menu.Draw(screen); });
        cutscene.scene = 0;
        cutscene.line = 1;
        out[1] = shot([] { cutscene.Draw(screen); });
        cutscene.line = AREA_CHOICE_LINE;
        cutscene.selection = 1;
        out[2] = shot([] { cutscene.Draw(screen); });
        menu.selection = MENU_ITEM_COUNT - 1; // the marker nearest the high score
        out[3] = shot([] { menu.Draw(screen); });
    }
    const char* what[] = {"menu", "dialogue line", "area choice", "menu, last item chosen"};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(compare(before[i], after[i]), "") << what[i];
}

TEST(ScreensDraw, PlayViewsOnEveryShippedLevelDrawAsBeforeHudTextAside) {
    const ShippedMedia media;
    if (!media.loaded() || !exists(font_path(game_fonts[0]).c_str()))
        GTEST_SKIP() << "no media or fonts in this build (content not built)";
    const GameFonts fonts(false);
    ASSERT_TRUE(fonts.ok);
    Level* saved = level;
    Level lv;
    level = &lv;
    player = Pig();
    player.score = 123450;
    for (int k = 0; k < 4; k++)
        player.carried[k] = 3 * k + 1;
    game.playTime = 83.27f;
    struct View {
        std::vector<Rgb> mipmapped, linear, now;
        std::string name;
    };
    std::vector<View> views;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(load_shipped_level(n, lv)) << shipped_level_path(n);
        for (int k = 0; k < 5; k++) {
            View v;
            v.name = shipped_level_path(n) + " view " + std::to_string(k);
            place_view(lv, k);
            v.mipmapped = shot(draw_play_the_old_way);
            v.now = shot([] { game.Draw(screen); });
            views.push_back(v);
        }
    }
    sample_alpha_textures_linearly();
    size_t view = 0;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(load_shipped_level(n, lv));
        for (int k = 0; k < 5; k++, view++) {
            place_view(lv, k);
            views[view].linear = shot(draw_play_the_old_way);
        }
    }
    size_t hudChanged = 0;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(compare(v.linear, v.now), "") << "against AllegroGL's text sampled linearly";
        for (size_t i = 0; i < v.now.size(); i++)
            if (!(v.mipmapped[i] == v.now[i])) {
                ASSERT_TRUE(in_hud(i))
                    << "outside the HUD at " << i % size_t(SCREEN_W) << "," << i / size_t(SCREEN_W);
                hudChanged++;
            }
    }
    printf("HUD pixels changed by linear sampling: %zu over %zu views\n", hudChanged, views.size());
    level = saved;
}
