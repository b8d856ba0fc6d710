// The PCjr cannot take received bytes while its disk works: with automatic XON/XOFF the line
// is paused around every disk transfer of a capture or an upload.
#pragma once

namespace zarin {

class System;

bool pauses_for_disk(System& sys);
// XOFF, then a second of waiting that interprets what still arrives.
void pause_for_disk(System& sys);
// XON.
void resume_after_disk(System& sys);

}  // namespace zarin
