// Who made a file of a write in progress. Temporaries, the copies a change of several files keeps aside and its
// record carry their writer's process id in their names; a record also says on which machine and in which run of
// its writer it was made, so that only that machine judges whether the writer has ended, by a start that no
// clock step changes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// What a name of the program's own form is.
struct WriterName
{
    enum class Kind
    {
        Temporary,   // ".tessaro-<pid>-XXXXXX" (or the older ".tessaro-XXXXXX")
        KeptAside,   // a temporary's name with ".old": the old file a change keeps until it is whole
        Record,      // a temporary's name with ".commit": the record of a change of several files
        CopyRecord,  // a hidden folder's name with ".copy": the record of a copy made in that folder
    };
    Kind kind = Kind::Temporary;
    long writer = 0;        // the writer's process id; 0 for the older form without one
    std::string temporary;  // the temporary the name belongs to (the name itself for a temporary)
};

inline constexpr char kKeptAsideSuffix[] = ".old";
inline constexpr char kRecordSuffix[] = ".commit";
inline constexpr char kCopyRecordSuffix[] = ".copy";

// The one reader of these names: false for a name of any other form (a record of either kind always names its
// writer).
bool ParseWriterName(const std::string& name, WriterName& parsed);
// The name pattern (for mkstemp or mkdtemp) of a fresh temporary of this process.
std::string TemporaryNamePattern();

// One run of a writer: the machine (its id), the boot, the process id and its start in clock ticks since boot.
struct WriterRun
{
    std::string machine;
    std::string boot;
    long pid = 0;
    std::uint64_t started = 0;
};
// This process's run.
const WriterRun& ThisRun();

enum class RunState
{
    Running,       // the very run is at work on this machine
    Ended,         // it is not: the process is gone, its number was given again, or the machine booted since
    OtherMachine,  // made elsewhere: only that machine can tell
};
RunState StateOf(const WriterRun& run);

// For a temporary without a record, whose name gives only the process id: whether the process `pid` may be the
// one that made the file described by `made`: it lives, and it started before the file last changed (a process
// started later has only been given a number used before, and the file's writer has ended).
bool WriterMayLive(long pid, const struct stat& made);
