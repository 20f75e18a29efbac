// The language the player chose in the configuration, and its use: the
// catalogue's texts and the images with words in that language.
#pragma once

#include "texts/language.h"

namespace scenes {

// The `language` of the configuration; a value no language has is told on
// stderr and gives the original texts.
texts::Language configuredLanguage();

// Every text and worded image from now on in `language`. Images already
// made into sprite frames keep their words until the frames are made again.
void useLanguage(texts::Language language);

// A language chosen in the settings, taken up when the next lobby opens (at
// once in the lobby, which opens again; on leaving a table, which keeps its
// words through the game).
void chooseLanguage(texts::Language language);
// Takes up the chosen language, if another: texts, worded images and boxes.
void takeUpChosenLanguage();

}  // namespace scenes
