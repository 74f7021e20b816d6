// The US English speech recogniser's model files (Debian's pocketsphinx-en-us), which both the
// intelligibility check and the alignment of recordings hear with.
#pragma once

namespace coursec {

inline constexpr const char* kRecogniserAcoustic = "/usr/share/pocketsphinx/model/en-us/en-us";
inline constexpr const char* kRecogniserLanguage = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
inline constexpr const char* kRecogniserDictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";

}  // namespace coursec
