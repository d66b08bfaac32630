#include "screens/EndOfLevel.h"

#include "render/fudgefont.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "shell/Display.h"

constexpr float PAUSE_SECONDS = 4.0f;

bool EndOfLevel::Update(float dt) {
    elapsed += dt;
    if (keys_contain(keys, KEY_ESC)) {
        resumeItem = 2; // "Resume Game" shows the rest of the pause
        switch_to(&menu);
        return true;
    }
    if (elapsed > PAUSE_SECONDS) {
        game.NextLevel();
        return true;
    }
    return false;
}

void EndOfLevel::Draw(BITMAP* bmp) {
    game.Draw(bmp);
    my_print(fTitle, SCREEN_W / 2, SCREEN_H / 2, 1, "Level Complete!");
}
