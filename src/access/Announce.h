// What a screen reader is told (a browser's live region; logged elsewhere), and the names it uses.
#pragma once
#include <string>

class BeatItemView;

void Announce(const std::string& text);
// The card's own label in the player's language ("Warm Bass"), else its object's name.
std::string BeatName(const BeatItemView* card);
