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

// The play screen drawn piece by piece: the level the plain way, the pigs, the arrow, and the
// HUD in AllegroGL's own text calls. Before the pigs had colours of their own, Grubbo was drawn
// first and the henchpig over it in the same colours, and the HUD had no halo.
void draw_play_piece_by_piece(bool before) {
    terrain_reference::draw_reference(*level, game.camX, game.camY);
    if (before) {
        player.Draw(screen, game.camX, game.camY);
        chaser.Draw(screen, game.camX, game.camY);
    } else {
        chaser.Draw(screen, game.camX, game.camY, HENCHPIG_TINT);
        player.Draw(screen, game.camX, game.camY);
    }
    glDisable(GL_TEXTURE_2D);
    game.DrawChaserLocator();
    // With halos, those of every string come first.
    for (const bool halos : {true, false}) {
        if (before && halos)
            continue;
        text_halo_pass(halos);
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

// Where the HUD's text may differ from the mipmapped text without a halo: its two corners.
bool in_hud(int x, int y) {
    return y < 24 + 4 * 24 && (x < 260 || x >= SCREEN_W - 200);
}

// Where a pig's picture can reach from its foot point at any tilt.
bool near_pig(const Pig& pig, int x, int y) {
    const int fx = int(pig.x) - game.camX, fy = int(pig.y) - game.camY;
    return std::abs(x - fx) <= 48 && y >= fy - 60 && y <= fy + 20;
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

TEST(ScreensDraw, PlayViewsOnEveryShippedLevelDrawAsBeforeHudAndPigsAside) {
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
        std::vector<Rgb> before, linear, now;
        std::string name;
        Pig pig, henchpig;
        int camX, camY;
    };
    std::vector<View> views;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(load_shipped_level(n, lv)) << shipped_level_path(n);
        for (int k = 0; k < 5; k++) {
            View v;
            v.name = shipped_level_path(n) + " view " + std::to_string(k);
            place_view(lv, k);
            v.before = shot([] { draw_play_piece_by_piece(true); });
            v.now = shot([] { game.Draw(screen); });
            v.pig = player;
            v.henchpig = chaser;
            v.camX = game.camX;
            v.camY = game.camY;
            views.push_back(v);
        }
    }
    sample_alpha_textures_linearly();
    size_t view = 0;
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(load_shipped_level(n, lv));
        for (int k = 0; k < 5; k++, view++) {
            place_view(lv, k);
            views[view].linear = shot([] { draw_play_piece_by_piece(false); });
        }
    }
    size_t hudChanged = 0, pigsChanged = 0;
    for (View& v : views) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(compare(v.linear, v.now), "")
            << "against the pieces drawn one by one, AllegroGL's text sampled linearly";
        game.camX = v.camX;
        game.camY = v.camY;
        size_t nearPigs = 0;
        for (size_t i = 0; i < v.now.size(); i++) {
            if (v.before[i] == v.now[i])
                continue;
            const int x = int(i % size_t(SCREEN_W)), y = int(i / size_t(SCREEN_W));
            if (in_hud(x, y)) {
                hudChanged++;
                continue;
            }
            ASSERT_TRUE(near_pig(v.pig, x, y) || near_pig(v.henchpig, x, y))
                << "outside the HUD and the pigs at " << x << "," << y;
            nearPigs++;
        }
        pigsChanged += nearPigs;
        if (v.henchpig.IsOnScreen(v.camX, v.camY)) {
            EXPECT_GT(nearPigs, 500u) << "the henchpig in colours of its own";
        }
    }
    printf("Pixels changed: %zu in the HUD (its halo, linear sampling), %zu at the pigs, over %zu "
           "views\n",
           hudChanged, pigsChanged, views.size());
    level = saved;
}

TEST(ScreensDraw, LinesOverTheFrozenGameStandOnATranslucentPanel) {
    const ShippedMedia media;
    if (!media.loaded() || !exists(font_path(game_fonts[0]).c_str()))
        GTEST_SKIP() << "no media or fonts in this build (content not built)";
    const GameFonts fonts(false);
    ASSERT_TRUE(fonts.ok);
    Level* saved = level;
    Level lv;
    level = &lv;
    ASSERT_TRUE(load_shipped_level(1, lv));
    player = Pig();
    place_view(lv, 1);
    const std::vector<Rgb> play = shot([] { game.Draw(screen); });
    const int cy = SCREEN_H / 2;
    // The panel: from 56 px in on either side, from above the name to below the choice.
    const int x0 = 56, x1 = SCREEN_W - 56, y0 = cy - 132, y1 = cy + 100;
    auto inside = [&](int x, int y) {
        return x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
    };
    // Spots of the panel no text reaches: its corners' insides and its sides.
    const int spots[][2] = {{x0 + 6, y0 + 6}, {x1 - 6, y0 + 6}, {x0 + 6, y1 - 6},
                            {x1 - 6, y1 - 6}, {x0 + 4, cy},     {x1 - 4, cy}};
    for (int line = 0; line <= RETRY_CHOICE_LINE; line++) {
        SCOPED_TRACE("game-over line " + std::to_string(line));
        cutscene.scene = GAME_OVER_SCENE;
        cutscene.line = line;
        cutscene.selection = 0;
        const std::vector<Rgb> over = shot([] { cutscene.Draw(screen); });
        size_t outside = 0;
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                const size_t i = size_t(y) * SCREEN_W + size_t(x);
                outside += !inside(x, y) && !(over[i] == play[i]);
            }
        EXPECT_EQ(outside, 0u) << "pixels changed outside the panel";
        for (const auto& s : spots) {
            const size_t i = size_t(s[1]) * SCREEN_W + size_t(s[0]);
            // Cream at three quarters over the frozen game.
            const float a = 190 / 255.0f;
            EXPECT_NEAR(over[i].r, 255 * a + play[i].r * (1 - a), 3) << s[0] << "," << s[1];
            EXPECT_NEAR(over[i].g, 248 * a + play[i].g * (1 - a), 3) << s[0] << "," << s[1];
            EXPECT_NEAR(over[i].b, 231 * a + play[i].b * (1 - a), 3) << s[0] << "," << s[1];
        }
    }
    // A cutscene on its own keeps the plain background.
    cutscene.scene = 0;
    cutscene.line = 1;
    const std::vector<Rgb> alone = shot([] { cutscene.Draw(screen); });
    const Rgb sky = alone[0];
    for (const auto& s : spots)
        EXPECT_EQ(alone[size_t(s[1]) * SCREEN_W + size_t(s[0])], sky) << s[0] << "," << s[1];
    level = saved;
}
