// SKELETON
#include "characters/Player.h"
Player::Player() { Restart(); score = 0; animPos = 0; wantLeft = wantRight = wantJump = false; }
// Keeps score, animPos and the intentions for the next step; the food carried is dropped and
// levelStartScore takes over the score as it stands.
void Player::Restart() { vx = vy = x = y = angle = 0; facingLeft = 0; levelStartScore = score; for (int& c : carried) c = 0; }
void Player::UpdateGeneric(float) {}
void Player::Jump() {}
bool Player::IsOnScreen(int, int) { return false; }
bool Player::UpdatePig(float) { return false; }
void Player::GainItem(int) {}
void Player::LoseItem(float) {}
bool Player::UpdateAI(float) { return false; }
void Player::Draw(BITMAP*, int, int) {}
