#include "fuzz/FuzzTargets.h"

#include <string>
#include <string_view>

#include "document/SetFolderOperations.h"
#include "platform/CommitJournal.h"
#include "platform/PrivateState.h"

namespace fuzz {

namespace {

// Whatever a reader takes must read back, from the text its writer gives for it, as the same record.
void ReadBack(std::string_view text)
{
    CommitRecordContent content;
    if (ParseCommitRecord(text, content))
    {
        CommitRecordContent again;
        if (!ParseCommitRecord(CommitRecordText(content), again) ||
            CommitRecordText(again) != CommitRecordText(content))
            __builtin_trap();
    }
    // What a record the program cannot prove says, read only to be told, follows the same rules.
    CommitRecordContent told;
    if (ParseCommitRecordBody(UnsealedRecordText(text), told))
    {
        CommitRecordContent again;
        if (!ParseCommitRecord(CommitRecordText(told), again))
            __builtin_trap();
    }
    CopyRecord copy;
    if (ParseCopyRecord(text, copy))
    {
        CopyRecord again;
        if (!ParseCopyRecord(CopyRecordText(copy), again) || CopyRecordText(again) != CopyRecordText(copy))
            __builtin_trap();
    }
}

}  // namespace

// The readers of the records a change and a Duplicate leave in a folder, on any bytes: as they came, and sealed
// with this user's own secret, so that every rule behind the seal is reached too.
int ChangeRecord(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadBack(text);
    std::string sealed(text);
    if (SealRecordText(sealed))
        ReadBack(sealed);
    return 0;
}

}  // namespace fuzz
