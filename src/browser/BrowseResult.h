// What the collection browser asks of the editor when it closes.
#pragma once

enum BrowseResult : int
{
    BROWSE_NONE = 0,    // nothing to do; any value not listed here means the same
    BROWSE_EDIT = 1,    // open the chosen set
    BROWSE_NEW = 2,     // start an empty set
    BROWSE_REOPEN = 3,  // run the browser again
};
