// The dialogue of the four cutscenes, line by line: the opening with the area choice, the
// confrontation before the final level, the ending and the game over. Edit a line here; the
// cutscene (Cutscene.cpp) shows each one with its speaker's name and portrait. Speakers: 0
// Farmer Ted, 1 Grubbo, 2 Narvell; a line of speaker -1 ends its script. Line 9 of the opening
// is rewritten by the area choice. The table is plain data that no constructor reads, so it
// can live here, beside the cutscene, rather than with the shell's globals.
#include "screens/Cutscene.h"
#include "screens/Menu.h"

ScriptLine dialogue[SCRIPT_COUNT][SCRIPT_LINES] = {
    {
        {0, "Howdy there, I'm Farmer Ted. I have the happiest farm on the planet."},
        {0, "All of my animals are well fed and are content to live out their lives..."},
        {0, "Even the pigs which we slaughter. I just love bacon!"},
        {0, "Speaking of bacon, today is slaughtering day."},
        {0, "I can't wait to eat some pork chops from my prize-winning pig, Grubbo."},
        {1, "Not so fast Teddie. I think I prefer living."},
        {1, "Screw you and your utopian farm! I'm going to steal all your food!"},
        {0, "Grubbo!  You won't get away with this!"},
        {1, "We'll see about that. Hmm, I think I'll start off by..."},
        {0, "Oh, no! Not the [choice here]"},
        {2, "Farmer Ted's henchpig is right behind you!"},
        {2, "So you better collect as much food as you can..."},
        {2, "...and don't let him catch you!!"},
        {1, "I ain't afraid of no chaser. Let's go!"},
        {-1, ""},
    },
    {
        {0, "You won't get away with this! Return the food and I will spare you!"},
        {1, "Never! I've had enough of you and your lies."},
        {1, "I don't want to be your Christmas dinner. Instead, you shall be mine!"},
        {-1, ""},
    },
    {
        {1, "*Munch*"},
        {1, "*Snort*"},
        {1, "*Snap*"},
        {1, "You know, humans don't taste as good as you'd expect."},
        {1, "Tastes kinda like ham..."},
        {1, "I'm surprised you got this far. Yep, I'm one bad mutha, huh?"},
        {0, "But don't worry, kids, it's all pretend. See? I'm still alive."},
        {1, "Yup. We're good friends. That's all, folks! Hope you enjoyed the game!"},
        {0, "And the cheesy dialogue!"},
        {2, "Hey, I heard that!"},
        {2, "Be sure to check out the band Quorvals..."},
        {2, band_website},
        {2, "Those kids sure make good music."},
        {-1, ""},
    },
    {
        {0, "You didn't think you were going to get away, did you?"},
        {0, "I absolutely looooooove bacon."},
        {0, "*Slash*"},
        {0, "*Drip*"},
        {0, "*Sizzle*"},
        {0, "*Snarf*"},
        {2, "Would you like to try this level again?"},
        {-1, ""},
    },
};
