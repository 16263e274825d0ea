// What the collection browser asks of the editor when it closes.
#pragma once

enum BrowseResult : int
{
    BROWSE_EDIT = 1,    // open the chosen set
    BROWSE_NEW = 2,     // start an empty set
    BROWSE_REOPEN = 3,  // run the browser again
};
