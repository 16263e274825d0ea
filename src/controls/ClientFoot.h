// The skinned dialogs draw their corner box from the client size, and the buttons and fields of their bottom row
// stand in it. A window manager's frame takes its room only after a dialog was built (the client area then comes
// out smaller than asked), and a resizable dialog changes size later: a row placed once from the size at
// construction then falls outside the window, where no click reaches it.
#pragma once

#include <initializer_list>

class wxWindow;

enum class FootRule
{
    Move,  // keeps its distance to the foot of the client area; its left edge stays
    MoveWithRight,  // keeps its distances to the foot and to the right-hand edge
    Stretch,  // its top stays and its bottom keeps its distance to the foot
};

// From now on, whenever parent's client area changes size, each of the windows keeps the distances to the client
// area's edges that it has now, by the rule, and parent is repainted so that what it draws from its client size
// moves along. Call it once the windows stand where they belong at the client size of this moment.
void KeepToClientFoot(wxWindow& parent, std::initializer_list<wxWindow*> windows, FootRule rule);
