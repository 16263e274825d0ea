#include "fuzz/FuzzTargets.h"

#include <string_view>

#include "document/SetFolderOperations.h"
#include "platform/CommitJournal.h"

namespace fuzz {

// The readers of the records a change and a Duplicate leave in a folder, on any bytes. Whatever one takes must
// read back, from the text its writer gives for it, as the same record.
int ChangeRecord(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommitRecordContent content;
    if (ParseCommitRecord(text, content))
    {
        CommitRecordContent again;
        if (!ParseCommitRecord(CommitRecordText(content), again) ||
            CommitRecordText(again) != CommitRecordText(content))
            __builtin_trap();
    }
    CopyRecord copy;
    if (ParseCopyRecord(text, copy))
    {
        CopyRecord again;
        if (!ParseCopyRecord(CopyRecordText(copy), again) || CopyRecordText(again) != CopyRecordText(copy))
            __builtin_trap();
    }
    return 0;
}

}  // namespace fuzz
