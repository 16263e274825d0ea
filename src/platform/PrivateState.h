// What only this user's own program can know. Anything a folder brings can be copied, guessed or made up by whoever
// sent it (a machine id travels inside the records of a shared folder, inode numbers come in order, a process id is
// given again), so a record the program acts on proves itself by a keyed digest of its whole text under a secret
// that never leaves the user's private state: made on first use, readable by the user alone.
#pragma once

#include <string>
#include <string_view>

// The folder of the user's private state: $XDG_STATE_HOME/tessaro, else ~/.local/state/tessaro. Empty when there
// is none (no home); it is made, for the user alone, on first use.
std::string PrivateStateFolder();

// `text` with a last line "proof <digest>" that only this user's program can give it; false (the text as it was)
// when no secret can be had, and the record then proves nothing.
bool SealRecordText(std::string& text);
// The text a sealed record holds, without its proof line; false for any text not sealed so by this user, a record
// of another user or another program included.
bool OpenSealedRecordText(std::string_view sealed, std::string_view& text);

// Whether something to tell (a hidden file that proves nothing, in a folder) is told for the first time: noted in
// the private state, so that the next start of the program does not tell it again. What is noted is a keyed digest
// of `what`, so that neither a received folder can write the note nor the note show the names it is about. True
// when it cannot be noted (it is then told again rather than never).
bool FirstTimeTold(const std::string& what);
