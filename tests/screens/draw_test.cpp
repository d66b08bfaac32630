#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include "characters/Player.h"
#include "gl_support.h"
#include "render/fudgefont.h"
#include "screens/Cutscene.h"
#include "screens/Game.h"
#include "shell/Display.h"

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
        farmer.x = c.farmerX;
        farmer.y = c.farmerY;
        game.DrawFarmerLocator();
        EXPECT_TRUE(is_black(gl_test_pixel(c.blackX, c.blackY))) << c.what;
        EXPECT_FALSE(is_black(gl_test_pixel(c.clearX, c.clearY))) << c.what;
    }

    clear_white();
    farmer.x = 5100;
    farmer.y = 500;
    game.DrawFarmerLocator();
    for (int x = 300; x < 500; x += 4)
        EXPECT_FALSE(is_black(gl_test_pixel(x, 120))) << "chaser in view, x " << x;
}

TEST(ScreensDraw, ChoiceMarkerStandsBesideTheHighlightedEntry) {
    const char* const path = GRUBBO_RUN_DIR "/fonts/vinet.ttf";
    if (!exists(path))
        GTEST_SKIP() << "no fonts in this build (content not built)";
    if (!ft)
        install_fudgefont();
    FONT* f = my_load_font(path, 18);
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
