// Mouse and key events stay in the window they happened in, and a child's private commands end at the first
// handler that takes them. The windows that must let their parent see such an event pass it on through here.
#pragma once

class wxEvent;
class wxWindow;

// Lets the event travel on to the parent window once the current handler returns.
void PassEventToParent(wxEvent& event);

// Queues a button command with the id, from the window to its own handler: it is handled once the current handler
// has returned and the toolkit's events run, so a handler can report a change without running the reaction inside
// itself.
void QueueCommand(wxWindow& window, int id);

// Takes an event and does nothing with it: bound to a window's erase event, it keeps the toolkit from erasing a
// background that the window's paint covers whole.
void EmptyHandler(wxEvent& event);

// Closes the dialog or frame the event happened in (a press on the window itself or a click of one of its
// buttons) as its close box would, but with force: the close cannot be vetoed, and a modal dialog's loop ends.
void CloseOnEvent(wxEvent& event);

// Reads the keys and clicks that waited in the toolkit's queue while the program was busy and drops them, so that
// they do not act on a window that changed under them; everything else stays queued as it was. Does nothing inside
// another wait that is reading the queue.
void DropWaitingUserInput();
