// What only this user's own program can know. Anything a folder brings can be copied, guessed or made up by whoever
// sent it (a machine id travels inside the records of a shared folder, inode numbers come in order, a process id is
// given again), so a record the program acts on proves itself by a keyed digest of its whole text under a secret
// that never leaves the user's private state: made on first use, readable by the user alone.
//
// The secret is the file "record-key" in the private folder. One that is the user's but unfit to keep a secret
// (others may read it, or it has another size than a secret's) is set aside under a name of its own
// ("record-key.set-aside-<n>") and a new one made: records sealed with it are not acted on any more, as anyone who
// could read it could have sealed them. One that is not the user's own (a link, another account's, not a file) is
// never used nor replaced: a change that needs it does not start, and says which file is wrong and how.
#pragma once

#include <string>
#include <string_view>

// The folder of the user's private state: $XDG_STATE_HOME/tessaro, else ~/.local/state/tessaro. Empty when there
// is none (no home, or it is not the user's own); it is made, for the user alone, on first use.
std::string PrivateStateFolder();

// Whether this user's secret can be had now: read, made on first use, or made anew in place of an unfit one of
// theirs. False, with what is wrong and what to do (a phrase naming the file, to follow "and "), when not.
bool RecordSecretReady(std::string& problem);

// `text` with a last line "proof <digest>" that only this user's program can give it; false (the text as it was)
// when no secret can be had, and the record then proves nothing.
bool SealRecordText(std::string& text);
// The text a sealed record holds, without its proof line; false for any text not sealed so by this user, a record
// of another user or another program included.
bool OpenSealedRecordText(std::string_view sealed, std::string_view& text);
// The text of a record whose seal is not (or no longer) this user's, or that has none: without its proof line when
// it has one. Only for telling what the record says; nothing may act on it.
std::string_view UnsealedRecordText(std::string_view sealed);
// Where a record that OpenSealedRecordText refuses was sealed with a secret of this user's that was set aside
// since (readable by others, say): the path of that secret's file; empty otherwise.
std::string SetAsideSecretThatSealed(std::string_view sealed);

// Whether `what` is new to tell about `about` (a folder): true once for each `what`, noted in the private state so
// that no later start tells it again while it stays the same. One note per `about`, replaced when `what` changes
// and forgotten when it is empty (there is nothing to tell any more), never dropped for lack of room. Notes are
// keyed digests, so that neither a received folder can write one nor the notes show the names they are about.
// True when it cannot be noted (told again rather than never).
bool ToldAnew(const std::string& about, const std::string& what);
// The same for a thing told once whatever becomes of it.
bool FirstTimeTold(const std::string& what);
