// The how-to-play screen's topics: a title, a body text and a picture each,
// read once at boot from "bootScripts:/Scripts/HowToPlay.txt".
//
// Every block inside the file's root block is one topic, in the order shown
// (the blocks' names are not used); each holds "Title", "Text" and "Image". A
// missing key reads as an empty text. The screen's data-binding fields ask
// for the count and for a topic's texts by its index, from 0.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebPtr.h"

namespace QebScript {
class Datum;
}

namespace HowToPlayTopics {

inline constexpr const char* kTopicsPath = "bootScripts:/Scripts/HowToPlay.txt";

// Loads the topics file. A second call reports "!bInitialised" and keeps
// the first load; a file that cannot be read is reported once, and the
// module counts as initialised with no topics.
void Initialise();
// Initialise with the topics of a text already in memory (named for the
// reports), as a test or a fuzz run gives it.
void InitialiseFromText(const char* pszName, const char* pText, uint32_t uLength);
// Initialise with a tree already loaded (null: no file).
void InitialiseFromData(QebPtr<QebScript::Datum> pData);
// Forgets the topics; the next Initialise loads again.
void Shutdown();
bool IsInitialised();

// The number of topics; 0 without a file.
uint32_t GetTopicCount();
// A topic's "Title", "Text" or "Image"; an index at or past the count is
// reported ("!\"Cann't find the topic in data\"") and gives an empty text,
// as does a missing key or a missing file.
std::string GetTopicTitle(uint32_t uIndex);
std::string GetTopicText(uint32_t uIndex);
std::string GetTopicImage(uint32_t uIndex);

}  // namespace HowToPlayTopics
