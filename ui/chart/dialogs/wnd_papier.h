// The chart paper window (pop-up 48): the paper grid and its line, the
// trace title, the channel bounds, the annotation place with the paper
// length, and what the annotation holds. Every choice is stored at once.
#pragma once

class CustomUserControl;
struct UserControlClass;

// The paper length an entry gives: its whole part, within 10..50.
int PaperLengthFromEntry(double entered);

CustomUserControl* MakeWndPapier(const UserControlClass& type);
