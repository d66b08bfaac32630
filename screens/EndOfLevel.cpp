#include "screens/EndOfLevel.h"

#include "render/Text.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "render/DisplaySetup.h"

constexpr float PAUSE_SECONDS = 4.0f;

void EndOfLevel::Enter() {
    elapsed = 0;
}

bool EndOfLevel::Update(float dt) {
    elapsed += dt;
    if (screen_keys_contain(keys, KEY_ESC)) {
        menu_interrupt(&endoflevel); // "Resume Game" shows the rest of the pause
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
    text_print(fTitle, SCREEN_W / 2, SCREEN_H / 2, 1, "Level Complete!");
}
