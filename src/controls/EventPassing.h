// Mouse and key events stay in the window they happened in, and a child's private commands end at the first
// handler that takes them. The windows that must let their parent see such an event pass it on through here.
#pragma once

class wxEvent;

// Lets the event travel on to the parent window once the current handler returns.
void PassEventToParent(wxEvent& event);
