// The PCjr cannot take received bytes while its disk works: with automatic XON/XOFF the line
// is paused around every disk transfer of a capture or an upload.
#pragma once

namespace zarin {

class BeepWait;
class Serial;
class Settings;
struct StartUpFacts;

bool pauses_for_disk(const StartUpFacts& facts, const Settings& settings);
// XOFF, then a second of waiting that interprets what still arrives.
void pause_for_disk(Serial& serial, BeepWait& waits);
// XON.
void resume_after_disk(Serial& serial);

}  // namespace zarin
