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

}  // namespace scenes
