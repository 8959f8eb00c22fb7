#pragma once
#include "platform/SpeechEngine.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorp::speech {

// The Language attribute of a voice that speaks an espeak-ng language ("en-us"): its hexadecimal locale id
// followed by the id of the language as a whole ("409;9"); empty for a language without a locale id.
std::string languageAttributeOf(std::string_view espeakLanguage);

// Whether a voice has every attribute of a query such as "Name=English (America);Language=409". Parts are
// separated by ";"; "Key=Value" asks for that value, "Key!=Value" for any other, "Key" for the attribute to
// exist. Keys are compared without regard to case. Name values must match exactly; a Language value matches
// when it equals one of the voice's ids as a hexadecimal number. An empty query matches every voice.
bool voiceMatches(const platform::VoiceToken& voice, std::string_view query);

// The voices that match `required`, those that also match `optional` first, otherwise in the given order.
std::vector<platform::VoiceToken> selectVoices(const std::vector<platform::VoiceToken>& voices,
                                               std::string_view required, std::string_view optional);

} // namespace quorp::speech
